// Scripts using the engine's services: localisation, the server clock, records handed over for one delivery,
// the platform's flags and the developer's aids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "tests/ZEVEngine/native/lua/exports/engine_script_rig.h"
#include "tests/support/driven_clock.h"

namespace {

using ::testing::HasSubstr;

// Checks what scripts get back from the engine's services by evaluating Lua expressions in a live
// state and comparing the results as text, often together with the log the call leaves.
// Localisation is started on top of the script rig and shut down before it, and settings go back
// to their defaults after each test. Records are delivered by calling the export functions
// directly, without a network, while the Lua handlers copy what they see into globals for later
// checks.
class EngineServicesScriptTest : public EngineScriptRig {
protected:
    void SetUp() override {
        EngineScriptRig::SetUp();
        localization::init();
    }
    void TearDown() override {
        localization::shutdown();
        settings::resetAll();
        EngineScriptRig::TearDown();
    }
};

TEST_F(EngineServicesScriptTest, LanguageNamesAndResolvedNames) {
    struct Case {
        int language;  // current language
        const char* expression;
        const char* value;
    };
    // The count of languages, 13, doubles as the answer for no language: an unknown name gives 13,
    // the name of 13 is empty, and with 13 as the current language the _lng mark stays as it is.
    // Otherwise each _lng in the name is replaced, not just the last one.
    const Case cases[] = {
        {localization::lRussian, "localization_resolveName('bg_lng.png')", "bg_rus.png"},
        {localization::lRussian, "localization_resolveName('a_lng_lng')", "a_rus_rus"},
        {localization::lCzech, "localization_resolveName('_lng')", "_cze"},
        {localization::numLanguages, "localization_resolveName('bg_lng.png')", "bg_lng.png"},
        {localization::lRussian, "localization_getLanguage()", "1"},
        {localization::numLanguages, "localization_getLanguage()", "13"},
        {localization::lEnglish, "localization_getLanguageName(13)", ""},
        {localization::lEnglish, "localization_getLanguageName(lRussian)", "russian"},
        {localization::lEnglish, "localization_getLanguageByName('klingon')", "13"},
        {localization::lEnglish, "localization_getLanguageByName('czech')", "12"},
        {localization::lEnglish, "lEnglish", "0"},
        {localization::lEnglish, "numLanguages", "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        localization::testing::setCurrentLanguage(c.language);
        EXPECT_EQ(eval(c.expression), c.value);
    }
    // The buffer holds 63 characters: a longer name is cut there.
    localization::testing::setCurrentLanguage(localization::lRussian);
    // 59 characters and the four of _lng make exactly 63, so the name fits whole and its mark is
    // still replaced; the next name, with 70, loses its last seven.
    EXPECT_EQ(eval("localization_resolveName('" + std::string(59, 'x') + "_lng')"), std::string(59, 'x') + "_rus");
    EXPECT_EQ(eval("localization_resolveName('" + std::string(70, 'x') + "')"), std::string(63, 'x'));
    // Exactly one assertion text may be waiting here, so names that fit must not raise one.
    EXPECT_THAT(asserts.take(), ::testing::ElementsAre("!*p"));
}

TEST_F(EngineServicesScriptTest, RefusedLanguagesAndMissingStringsAreLogged) {
    struct Case {
        const char* expression;
        const char* value;
        const char* log;
    };
    // Two different refusals: 13 is past the last language, while lGerman is a known one (2) that
    // isn't supported. A missing string gives the caller's fallback, or nil without one, and is
    // logged either way.
    const Case cases[] = {
        {"localization_setLanguage(13, false)", "false", "Unknown language '13'!!!"},
        {"localization_setLanguage(lGerman, false)", "false", "Language '2' is not supported!"},
        {"localization_getString('no_such_id', 'fallback')", "fallback", "Couldn't get localization string 'no_such_id'"},
        {"localization_getString('no_such_id')", "nil", "Couldn't get localization string 'no_such_id'"},
    };
    localization::testing::setCurrentLanguage(localization::lEnglish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The expression is evaluated inside the capture, so the answer and the log line are
        // checked for the same call.
        EXPECT_THAT(support::logOf([&c] { EXPECT_EQ(eval(c.expression), c.value); }), HasSubstr(c.log));
    }
}

TEST_F(EngineServicesScriptTest, TimeDifferenceWithTheServerWrapsInThirtyTwoBits) {
    // The clock is put in place before the server time is read: the exact differences below need
    // that time to stay the same through the loop.
    support::DrivenClock clock;
    const int64_t now = GSProtocol::getServerTimeCurrent();
    // Repeats the expected 32-bit arithmetic: both values are cut to their low 32 bits, subtracted
    // unsigned, where wrapping is well defined, and read back as signed. With now at 1700000000,
    // for example, -2000000000 gives -3700000000, which wraps to 594967296.
    auto wrapped = [now](int64_t value) {
        return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(now)));
    };
    struct Case {
        std::string timestamp;
        std::string difference;
    };
    // Leading spaces and trailing text are ignored, and a text without digits counts as 0. The
    // largest 64-bit value has all its low 32 bits set, so it acts as -1 and gives -1 - now.
    const Case cases[] = {
        {std::to_string(now + 100), "100"},
        {"  " + std::to_string(now - 5) + "junk", "-5"},
        {"no digits", wrapped(0)},
        {"-2000000000", wrapped(-2000000000LL)},
        {"9223372036854775807", wrapped(INT64_MAX)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timestamp);
        EXPECT_EQ(eval("GSProtocol_getTimeDifferenceWithServerTime('" + c.timestamp + "')"), c.difference);
    }
}

TEST_F(EngineServicesScriptTest, RecordsAnswerOnlyDuringTheirDelivery) {
    ASSERT_TRUE(run(R"(
        function onResponse(r)
            kept = r
            during = table.concat({r:getStatus(), r:getUrl(), r:getErrorCode(),
                                   r:getInfo():getElem('gold'):getInt()}, ' ')
            info = r:getInfo()
        end
        function onMessage(m)
            keptMessage = m
            message = table.concat({m:getUserId(), m:getUserDisplayName(), m:getType(), m:getMessage(),
                                    m:getChatroomId(), tostring(m:isHistoryMessage())}, ' ')
        end
    )"));
    // The test owns this tree and lends it to the response; it must live until the delivery
    // returns and is released right after it.
    plist::Element* answer = plist::createElement(plist::tDict, nullptr, nullptr);
    plist::Elem(answer).addInt("gold", 7);
    GSProtocol::Response response(nullptr, nullptr, "http://127.0.0.1/base", 200);
    response.status = GSProtocol::Response::sFailed;
    response.errorCode = 42;
    response.info = answer;
    engine_export::deliverResponse(nullptr, "onResponse", response);
    plist::releaseElement(answer);
    // sFailed reaches the script as the number 1, followed by the URL, the error code 42 and the
    // gold value 7.
    EXPECT_EQ(eval("during"), "1 http://127.0.0.1/base 42 7");

    chat::AbstractMessageResponse record;
    const char text[] = "hello";
    record.setup("p1", "p1@chat", "Ann", "room@conf", "text", 1700000000, text, 5, false, "");
    // The script's getChatroomId answers with this number, not with the room name passed to setup.
    record.chatRoomId = 2;
    engine_export::deliverChatMessage(nullptr, "onMessage", record);
    EXPECT_EQ(eval("message"), "p1 Ann text hello 2 false");

    logCapture.start();
    struct Case {
        const char* expression;
        const char* value;
    };
    // The kept records answer nil to each getter. The info handle taken during the delivery is
    // still an element to the script, so it answers as an invalid one instead: isValid is false
    // and a number reads as 0, although its tree has been released by now.
    const Case after[] = {
        {"kept:getStatus()", "nil"},
        {"kept:getUrl()", "nil"},
        {"kept:getInfo()", "nil"},
        {"info:isValid()", "false"},
        {"info:getElem('gold'):getInt()", "0"},
        {"keptMessage:getMessage()", "nil"},
    };
    for (const Case& c : after) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    logCapture.take();
}

TEST_F(EngineServicesScriptTest, PlatformFlagsAndDevelopersAids) {
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"isFullScreen()", "true"},
        {"isDebugTest()", "true"},
        {"isAndroidApp()", "false"},
        {"engine_getEngineGsAppVersion()", "2.5.0"},
        {"tools_stringToUpper('abc')", "ABC"},
        {"video.numStatuses", "6"},
        {"GSProtocolResponse.sConnectionTimeout", "4"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;

    // With this status a login is ignored, so the script gets false and a log line.
    game_center::onStatusChanged(true, false);
    EXPECT_THAT(support::logOf([] { EXPECT_EQ(eval("GameCenter_login()"), "false"); }),
                HasSubstr("Attempt to login was ignored"));
    // Both flags go back to false so that the status set here doesn't carry over into a later
    // test.
    game_center::onStatusChanged(false, false);

    // The account switch and the crash are refused unless the developer's aids are on.
    const std::string before = account_new::getId();
    // Both calls must return without a Lua error, since run fails the test on one. One matching
    // log line satisfies the text check; the unchanged account id below covers the first call, and
    // reaching that check at all covers doCrash.
    EXPECT_THAT(support::logOf([] {
                    ASSERT_TRUE(run("account_debugSetAccountId('someone-else')"));
                    ASSERT_TRUE(run("doCrash()"));
                }),
                HasSubstr("developer's aid and is switched off"));
    EXPECT_EQ(account_new::getId(), before);
}

}  // namespace
