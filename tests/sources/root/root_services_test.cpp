// The game root's services around the session: request-retry reports, support mails, the admin-panel link and
// the build label, the developer keys and the chat reconnection, against a loaded own base.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/profile_builder/hostile_answers.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks what the game root sends out to the platform and how it reacts to events. The fixture
// starts the root on top of the session rig and installs platform callbacks that record mails,
// alerts, analytics and opened links in the variables below. Tests call root functions or fire
// events, then read those records, the server's requests and the current base or page. SetUp
// empties the records before each test, and a test with several cases clears them itself between
// cases.
struct Mail {
    std::string recipient;
    std::string subject;
    std::string body;
};
// The callbacks are lambdas without captures, so what they record has to live at namespace scope.
std::vector<Mail> gMails;
// When false, the mail callback records nothing and reports failure, as a device without a mail
// composer would.
bool gMailAvailable = true;
std::vector<std::string> gAlertTexts;
// The close callback of the latest alert. Calling it plays the player dismissing that alert.
platform::AlertCallback gAlertClosed = nullptr;
std::vector<std::string> gAnalytics;
std::vector<std::string> gOpenedUrls;

class RootServicesTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gMails.clear();
        gMailAvailable = true;
        gAlertTexts.clear();
        gAlertClosed = nullptr;
        gAnalytics.clear();
        gOpenedUrls.clear();
        ASSERT_TRUE(root::init());
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
        platform::setSendMailCallback([](const char* to, const char* subject, const char* body) {
            if (gMailAvailable) gMails.push_back({to, subject, body});
            return gMailAvailable;
        });
        platform::setShowAlertCallback([](const char*, const char* text, platform::AlertCallback onClosed) {
            gAlertTexts.push_back(text);
            gAlertClosed = onClosed;
        });
        platform::setTrackAnalyticsEventCallback(
            [](const char*, const char*, const char* label, const char* value) {
                // Label and value are joined with a colon, so one recorded entry reads like
                // "request_attempt_failed:result|0|network_code|7".
                gAnalytics.push_back(std::string(label) + ":" + value);
                return true;
            });
        platform::setOpenURLCallback([](const char* url) { gOpenedUrls.push_back(url); });
    }
    void TearDown() override {
        // A test may end with an alert still up, so the dialog is cleared while the root is still
        // running.
        root::clearErrorDialog();
        root::shutdown();
        SessionRig::TearDown();
    }

    static TouchEvent keyUp(int32_t code, uint32_t modifiers = 0) {
        TouchEvent key{};
        key.kind = TouchEvent::kKeyUp;
        key.keyCode = code;
        key.modifiers = modifiers;
        return key;
    }

    // The client started again from the configuration documents on, as a new launch on the same storage would.
    void restartFromTheDocuments() {
        // The root goes down first, since it was started last. The rig is then wound back to just
        // after "purchase::init" and brought up again through "luaZev::init", so that changed
        // configuration documents are read anew before root and session start.
        root::shutdown();
        stopAfter("purchase::init");
        ASSERT_TRUE(startThrough("luaZev::init"));
        ASSERT_TRUE(root::init());
        gameAPI::session::start();
    }

    // Returns null when the base could not be entered. Entering may or may not have started the
    // base already, so start is called only when it is still needed.
    gameAPI::StarBase* startOwnBase() {
        gameAPI::StarBase* base = enterOwnBase(session_test::builder::sampleOwnBase());
        if (base && !base->isStarted()) base->start();
        return base;
    }
};

TEST_F(RootServicesTest, RequestRetriesAreReportedThreeTimesARunWithTheirStatistics) {
    GSProtocol::Response response(nullptr, nullptr, "http://127.0.0.1/x", 7);
    // Five retries are fired and three are reported, which shows the limit for one run. Each entry
    // carries the network code 7 given to the response above.
    for (int i = 0; i < 5; ++i) event::fire(EVENT_GS_REQUEST_RETRY, &response);
    ASSERT_EQ(gAnalytics.size(), 3u);
    for (const std::string& entry : gAnalytics) EXPECT_THAT(entry, HasSubstr("request_attempt_failed:result|0|network_code|7"));
}

// A confirmed migration switches the account at the restart; the next own-base request names the account the
// player left.
TEST_F(RootServicesTest, AMigratedAccountNamesTheAccountItLeftInTheNextOwnBaseRequest) {
    ASSERT_NE(startOwnBase(), nullptr);
    ASSERT_EQ(requestsTo(session_test::kOwnerEnter).size(), 1u);
    // Without a migration the argument is missing altogether, so the later request can be told
    // apart from this one.
    EXPECT_FALSE(requestsTo(session_test::kOwnerEnter)[0].arg("source_account_id").has_value());
    gameAPI::accMigration::perform_migration("ACC-77");
    // The switch is not finished when perform_migration returns. The new id has to be in place
    // before the next base is requested, or that request would still go out for the old account.
    ASSERT_TRUE(pumpUntil([] { return std::string(account_new::getId()) == "ACC-77"; }));
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(session_test::kOwnerEnter).size() == 2; }));
    // ACC-42 is the account the rig started with, the one left behind. The new id ACC-77 must not
    // appear as the source.
    EXPECT_EQ(requestsTo(session_test::kOwnerEnter)[1].arg("source_account_id"), std::optional<std::string>("ACC-42"));
}

TEST_F(RootServicesTest, SupportMailsCarryKindSubjectTextAndSystemBlock) {
    struct Case {
        int32_t kind;
        const char* text;
        const char* subject;
    };
    // Kinds 1 to 4 each add their own ending to the subject. Kind 9 stands for an unknown kind and
    // gets the bare subject. Kind 2 passes null as text, which must still produce a mail.
    const Case cases[] = {
        {1, "where are my crystals", "Support request (VELK v2.5.0) - Didn't receive purchased item"},
        {2, nullptr, "Support request (VELK v2.5.0) - Lost my account"},
        {3, "crash", "Support request (VELK v2.5.0) - Game bug"},
        {4, "", "Support request (VELK v2.5.0) - Other"},
        {9, "x", "Support request (VELK v2.5.0)"},
    };
    for (const Case& c : cases) {
        gMails.clear();
        root::sendSupportEmail(c.kind, c.text);
        ASSERT_EQ(gMails.size(), 1u) << c.kind;
        EXPECT_EQ(gMails[0].recipient, "support@zevgames.example");
        EXPECT_EQ(gMails[0].subject, c.subject);
        const std::string& body = gMails[0].body;
        // Position 0 means that the body opens with the four line breaks, ahead of the player's
        // text and the system block.
        EXPECT_EQ(body.rfind("\n\n\n\n", 0), 0u);
        // The check is skipped for a null text, from which a std::string must not be built.
        if (c.text) EXPECT_THAT(body, HasSubstr(std::string(c.text) + "\n\n"));
        EXPECT_THAT(body, HasSubstr("System info: iPhone9,3, iOS(v12.4)(rev.371)"));
        EXPECT_THAT(body, HasSubstr("\n(ACC-42)"));
    }
    // The mail callback now returns false, and the root has to fall back to a single alert instead
    // of dropping the request silently.
    gMailAvailable = false;
    root::sendSupportEmail(3, "bug");
    ASSERT_EQ(gAlertTexts.size(), 1u) << "no composer: the player is told where to write";
}

TEST_F(RootServicesTest, ACorporationReportFillsItsFieldsAndRefusesMissingOnes) {
    root::sendCorporationReportEmail("77", "Pirates", "spam");
    ASSERT_EQ(gMails.size(), 1u);
    EXPECT_THAT(gMails[0].body, HasSubstr("id: 77\n"));
    EXPECT_THAT(gMails[0].body, HasSubstr(": Pirates\n"));
    EXPECT_THAT(gMails[0].body, HasSubstr(": spam"));
    // The count stays at the one mail from the complete report above, so a null uid stops the mail
    // before it reaches the platform.
    root::sendCorporationReportEmail(nullptr, "Pirates", "spam");
    EXPECT_EQ(gMails.size(), 1u) << "nothing is sent without a uid";
    asserts.take();
}

TEST_F(RootServicesTest, TheAdminLinkIsLoggedOncePerAccountWithTheIdMasked) {
    // The id has 18 characters. The log keeps the last four and shows a star for each of the other
    // 14, so the expected text has 14 stars followed by 9876.
    account_new::_setAuthenticatedID("PLAYER-SECRET-9876");
    const std::string first = support::logOf([] { root::updateHomeBuildInfo(); });
    EXPECT_THAT(first, HasSubstr("Link to admin panel is '"));
    EXPECT_THAT(first, HasSubstr("star_base/players/**************9876/player_info'"));
    EXPECT_THAT(first, Not(HasSubstr("PLAYER-SECRET")));
    // The second call runs with nothing changed, so the link must not be written to the log again.
    EXPECT_THAT(support::logOf([] { root::updateHomeBuildInfo(); }), Not(HasSubstr("Link to admin panel")))
        << "the same account and server log nothing again";
}

TEST_F(RootServicesTest, DeveloperKeysActOnlyOnAStartedBase) {
    // Sent before a base exists, so the missing page shows that the key did not restart the game.
    TouchEvent restart = keyUp(114);
    event::fire(EVENT_TOUCH, &restart);
    EXPECT_EQ(page_manager::getCurrentPage(), nullptr) << "no base: the keys do nothing";

    ASSERT_NE(startOwnBase(), nullptr);
    // Key 113 flips the home details. The first press hides them, so they were shown before it,
    // and the second press brings them back.
    TouchEvent details = keyUp(113);
    event::fire(EVENT_TOUCH, &details);
    EXPECT_FALSE(root::areHomeInfoDetailsShown());
    event::fire(EVENT_TOUCH, &details);
    EXPECT_TRUE(root::areHomeInfoDetailsShown());

    // The same key as below but with a modifier set, so the base must still be there afterwards.
    TouchEvent keepWithModifier = keyUp(112, 1);
    event::fire(EVENT_TOUCH, &keepWithModifier);
    EXPECT_NE(gameAPI::profile::getStarBase(), nullptr) << "112 acts only without modifiers";

    TouchEvent keep = keyUp(112);
    event::fire(EVENT_TOUCH, &keep);
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr) << "the base is kept aside and the game restarts";
    // The base is back as soon as this call returns, without pumping. The request count below
    // stays at the one from startOwnBase.
    EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false)) << "the kept base comes back without a request";
    EXPECT_NE(gameAPI::profile::getStarBase(), nullptr);
    EXPECT_EQ(requestsTo(session_test::kOwnerEnter).size(), 1u);
}

// A complete, well-formed answer. In the cases that use it, the refusal can therefore come only
// from the damaged rule document.
gs_protocol::Response sampleAnswer() {
    return session_test::GameServer::success(session_test::builder::serialise(session_test::builder::sampleOwnBase()));
}

// An own base that cannot be built stops its load with an alert naming why, and the client goes on: closing the
// alert starts over at the first screen.
TEST_F(RootServicesTest, AnOwnBaseThatCannotBeBuiltStopsWithAnAlertNamingWhy) {
    struct Case {
        const char* what;
        gs_protocol::Response answer;
        // A rule document replaced before the answer arrives, with its text.
        const char* document;
        const char* text;
        const char* alert;
    };
    // The order of the cases matters. In the last one the building limits are still damaged too,
    // yet the alert names the building rules, which shows that the rules are checked before the
    // limits.
    const Case cases[] = {
        {"an answer that does not parse", support::hostile_answers::notAStarBase(), nullptr, nullptr,
         "returned error with code: StarBaseAnswerRefused (error: -100) - the answer is no star base (it does not "
         "parse)"},
        // A damaged document stays for the cases after it.
        {"empty building limits", sampleAnswer(), "configs/logic/building_limits.plist", "<plist><dict/></plist>",
         "returned error with code: StarBaseAnswerRefused (error: -100) - the building limits ('building_limits') "
         "did not load"},
        {"damaged building rules", sampleAnswer(), "configs/logic/buildings.plist", "<plist><dict><key>broken",
         "returned error with code: StarBaseAnswerRefused (error: -100) - the building rules ('buildings') did not "
         "load"},
    };
    platform::setGetNetworkReachabilityCallback([] { return 1; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replacing the file is not enough, because the running client has already loaded its
        // rules. It is restarted so that the new text is read.
        if (c.document) {
            storage->writeFile(file::stData, c.document, c.text);
            restartFromTheDocuments();
        }
        server.setAnswer(session_test::kOwnerEnter, c.answer);
        // Alerts of the previous case are dropped, so the wait below ends only with the alert of
        // this one.
        gAlertTexts.clear();
        ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
        ASSERT_TRUE(pumpUntil([] { return !gAlertTexts.empty(); }));
        EXPECT_THAT(gAlertTexts[0], HasSubstr(c.alert));
        // A refused answer must leave nothing half built: no base, no ready event and no owner
        // actions sent to the server.
        EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);
        EXPECT_EQ(events.count(EVENT_STAR_BASE_READY), 0u);
        EXPECT_TRUE(requestsTo(session_test::kOwnerActions).empty()) << "nothing is sent for a base not built";
        ASSERT_NE(gAlertClosed, nullptr);
        // Plays the player closing the alert. One frame is run afterwards, before the dialog is
        // checked to be gone and the first screen to be up.
        gAlertClosed();
        frame();
        EXPECT_FALSE(root::isErrorDialogShown());
        ASSERT_NE(page_manager::getCurrentPage(), nullptr) << "the first screen is up again";
        // The profile service has to be running again after the restart, since the next case
        // requests a base from it.
        EXPECT_TRUE(gameAPI::profile::isInited());
    }
}

}  // namespace
