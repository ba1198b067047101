// The offline tutorial from a first start: the recorded answers of the sample data (rebuilt and compared), the
// paced answers, the themes that pick the files, the scrambled state and the hand-over to the real server.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/encryption/encryption.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/services/offline_mode.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tools/offline_answers/offline_answers.h"

namespace session_test {
namespace {

using gameAPI::StarBase;

// Runs the tutorial's offline mode against recorded answer files and checks when requests are
// served from them and when they reach the test server. Setup switches the mode on in the
// settings, copies the recorded files into the test storage and starts the session; each test that
// needs the mode then calls its init. The completed themes kept in the scrambled "om" file decide
// which recording is served. Tests recognise a recording by the number of themes in the resulting
// base, and tell offline answers from server ones by their URL.
class OfflineModeTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        settings::set(settings::siOfflineTutorial, "1");
        // The tests work on a copy, so one of them can overwrite a recording without touching the
        // source tree.
        std::filesystem::copy(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data" / "modes",
                              storage->pathOf(file::stData, "modes"), std::filesystem::copy_options::recursive);
        gameAPI::session::start();
        events.listen(EVENT_STAR_BASE_READY);
        // The URL is copied into a string while the event is being handled, so later checks do not
        // depend on the response still existing. A missing response or URL is kept as an empty
        // string.
        events.listen(EVENT_GS_REQUEST_FINISHED, [](unsigned char, void* data) {
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            return std::any(response && response->url ? std::string(response->url) : std::string());
        });
    }
    void TearDown() override {
        offline_mode::shutdown();
        // One test makes the app inactive; resetting it here keeps that from reaching the next
        // test even if an assertion stopped it halfway.
        app::testing::setActivity(true, false);
        SessionRig::TearDown();
    }

    // The account of an earlier start on this device: the mode runs only from a state file.
    void startAsReturningPlayer() {
        server.setAnswer("proto_gs_api/application/start", GameServer::success("<plist version=\"1.0\"><dict/></plist>"));
        account_new::_setAuthenticatedID("ACC-42", true);
        // The session is stopped so that startup can run again with an account already known, and
        // it is started again at the end.
        gameAPI::session::stop();
        stopAfter("GSProtocol::init");
        ASSERT_TRUE(startThrough("luaZev::init"));
        ASSERT_FALSE(account_new::isFirstStart());
        // Startup's own transfers must finish here, or they could still be running when the test
        // makes its requests.
        ASSERT_TRUE(pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; }));
        account_new::_setAuthenticatedID("ACC-42");
        // Asserts raised during the repeated startup are dropped, so a later check sees just those
        // of the test itself.
        startupAsserts.clear();
        gameAPI::session::start();
    }

    // Writes "om" the way the mode does, with the themes listed as completed.
    void writeState(std::initializer_list<const char*> themes) {
        // The state is a dictionary holding "completed_tutorial", which maps each theme name to
        // true. It is serialised, then scrambled with the key from the settings.
        plist::Element* root = plist::createElement(plist::tDict, nullptr, nullptr);
        plist::Elem completed = plist::Elem(root).addDict("completed_tutorial");
        for (const char* theme : themes) completed.addBool(theme, true);
        uint32_t length = 0;
        uint8_t* plain = plist::saveToMemory(root, true, &length);
        uint32_t scrambledLength = 0;
        uint8_t* scrambled = xorEncryptCRC32(plain, length, stateKey(), &scrambledLength);
        // Scrambled data may contain zero bytes, so the string is built with an explicit length.
        storage->writeFile(file::stDocuments, "om",
                           std::string(reinterpret_cast<const char*>(scrambled), scrambledLength));
        // The plain buffer, the scrambled buffer and the element tree are separate allocations,
        // each released here; the file was written from its own copy.
        zev_free(plain);
        zev_free(scrambled);
        plist::releaseElement(root);
    }
    static uint32_t stateKey() { return static_cast<uint32_t>(settings::getCount(settings::siOfflineStateKey)); }

    // The answers the mode gave (the server's carry full addresses).
    std::vector<std::string> offlineAnswers() const {
        // Offline answers keep the bare request path, so whatever does not begin with "http"
        // counts as one.
        std::vector<std::string> urls;
        for (const std::string& url : events.dataOf<std::string>(EVENT_GS_REQUEST_FINISHED))
            if (url.rfind("http", 0) != 0) urls.push_back(url);
        return urls;
    }

    int32_t themesOfNextBase(bool attack) {
        // Events add up over a test, so the wait is for one more than before; otherwise an earlier
        // base would satisfy it at once. Without a base the result is -1, distinct from a base
        // with 0 themes.
        const size_t before = events.count(EVENT_STAR_BASE_READY);
        EXPECT_TRUE(attack ? gameAPI::profile::requestStarBaseForTutorialAttack("mission")
                           : gameAPI::profile::requestOwnStarBase(false));
        EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY, before + 1));
        StarBase* base = gameAPI::profile::getStarBase();
        return base ? base->getTutorial().getNumThemes() : -1;
    }
};

TEST_F(OfflineModeTest, TheRecordedAnswersAreTheToolsOwn) {
    // Compared byte for byte, so a change in what the tool builds also needs the recorded files
    // regenerated.
    for (const offline_answers::AnswerFile& file : offline_answers::buildAll()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.bytes, storage->readFile(file::stData, "modes/offline/" + file.name));
    }
}

TEST_F(OfflineModeTest, AFirstStartPlaysTheTutorialBaseWithoutTheServer) {
    // No state file has been written at this point; on a first start init creates it itself.
    offline_mode::init();
    ASSERT_TRUE(offline_mode::isActive());
    EXPECT_TRUE(storage->fileExists(file::stDocuments, "om"));
    EXPECT_EQ(themesOfNextBase(false), 0) << "file 1";
    EXPECT_EQ(gameAPI::profile::getStarBase()->getMode(), gameAPI::modeOwn);
    EXPECT_EQ(themesOfNextBase(true), 0) << "preview file 1";
    EXPECT_EQ(server.requestCount(), 0u) << "nothing left the machine";

    // Two requests of one frame: answered in order, one per update, each 0.1 s of active time after the last.
    const size_t before = offlineAnswers().size();
    KeyValues none;
    gameAPI::protocol::makeRequest("proto_gs_api/tutorial/attack/enter", none, GSProtocol::getDefaultQueue());
    gameAPI::protocol::makeRequest("proto_gs_api/star_base/owner/set_key_value", none, GSProtocol::getDefaultQueue());
    // 0.06 s is short of the 0.1 s pause, so nothing comes. The next step makes 0.12 s and
    // releases one answer, though two requests are waiting.
    offline_mode::update(0.06f);
    EXPECT_EQ(offlineAnswers().size(), before);
    offline_mode::update(0.06f);
    ASSERT_EQ(offlineAnswers().size(), before + 1);
    app::testing::setActivity(false, true);
    // A full second would be ample for the second answer if inactive time counted. Once the app is
    // active again, it still takes two more steps of 0.06 s.
    offline_mode::update(1.0f);
    EXPECT_EQ(offlineAnswers().size(), before + 1) << "inactive: nothing delivered";
    app::testing::setActivity(true, false);
    offline_mode::update(0.06f);
    EXPECT_EQ(offlineAnswers().size(), before + 1);
    offline_mode::update(0.06f);
    const auto urls = offlineAnswers();
    ASSERT_EQ(urls.size(), before + 2);
    EXPECT_EQ(urls[before], "proto_gs_api/tutorial/attack/enter");
    EXPECT_EQ(urls[before + 1], "proto_gs_api/star_base/owner/set_key_value");

    KeyValues args;
    // This path has no offline answer, so it becomes the first request the server sees and the
    // count goes from 0 to 1.
    server.setAnswer("proto_gs_api/ratings/get", GameServer::success(""));
    gameAPI::protocol::makeRequest("proto_gs_api/ratings/get", args, GSProtocol::getDefaultQueue());
    EXPECT_TRUE(pumpUntil([this] { return server.requestCount() == 1; })) << "other paths go to the server";
}

// A damaged recorded answer is refused once, with the reason logged, and the mode stops: the retry goes to the
// server instead of reading the same file again.
TEST_F(OfflineModeTest, ADamagedRecordedAnswerStopsTheModeAndTheRetryGoesToTheServer) {
    // Replaces the recording served while no theme is completed. The file name is the request path
    // with dots, followed by the file's number.
    storage->writeFile(file::stData, "modes/offline/star_base.owner.enter.1.bin", std::string("\xff\x01garbage", 9));
    offline_mode::init();
    ASSERT_TRUE(offline_mode::isActive());
    events.listen(EVENT_GS_REQUEST_ERROR);
    logCapture.start();
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    // The refusal must surface as a request error; the checks on the mode and the log are valid
    // only after it.
    ASSERT_TRUE(pumpUntilSeen(EVENT_GS_REQUEST_ERROR));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Star base answer of 'proto_gs_api/star_base/owner/enter' refused"), std::string::npos) << log;
    EXPECT_NE(log.find("Response data of 'proto_gs_api/star_base/owner/enter' from file was refused, offline mode "
                       "stops"),
              std::string::npos)
        << log;
    EXPECT_FALSE(offline_mode::isActive());
    // With the state file gone too, a later start has nothing to resume the mode from.
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "om"));
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr);

    answerOwnBase(builder::sampleOwnBase());
    ASSERT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    // Exactly one request shows that the refused attempt stayed local and that the retry did go
    // out.
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(OfflineModeTest, CompletedThemesPickTheRecordedFiles) {
    startAsReturningPlayer();
    // The same state picks separately for each kind of base: file 4 with 3 themes for the own
    // base, file 2 with 1 theme for the attack preview.
    writeState({"TutorialAttack", "TutorialHireTroops"});
    offline_mode::init();
    ASSERT_TRUE(offline_mode::isActive());
    EXPECT_EQ(themesOfNextBase(false), 3) << "file 4";
    EXPECT_EQ(themesOfNextBase(true), 1) << "preview file 2";
}

TEST_F(OfflineModeTest, AStateThatFailsItsCheckLeavesTheModeOff) {
    writeState({"TutorialBuild"});
    std::string bytes = storage->readFile(file::stDocuments, "om");
    // XOR with a nonzero value is certain to change the byte while the length stays the same, so
    // the content alone is damaged.
    bytes[bytes.size() / 2] ^= 0x5A;
    storage->writeFile(file::stDocuments, "om", bytes);
    startAsReturningPlayer();
    offline_mode::init();
    EXPECT_FALSE(offline_mode::isActive());
    // With the mode off, the own base has to come from the server, hence the single request
    // counted below.
    answerOwnBase(builder::sampleOwnBase());
    EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
}

TEST_F(OfflineModeTest, TheLastAttackThemeHandsTheGameToTheServer) {
    startAsReturningPlayer();
    // The last attack theme makes the mode completed yet still active: the base request already
    // goes to the server, while the finished themes wait to be carried over.
    writeState({"TutorialBuild", "TutorialAttack3"});
    offline_mode::init();
    EXPECT_TRUE(offline_mode::isActive()) << "kept for the carry-over";
    EXPECT_TRUE(offline_mode::isCompleted());
    answerOwnBase(builder::sampleOwnBase());
    EXPECT_TRUE(gameAPI::profile::requestOwnStarBase(false));
    EXPECT_TRUE(pumpUntilSeen(EVENT_STAR_BASE_READY));
    EXPECT_EQ(requestsTo(kOwnerEnter).size(), 1u);
    gameAPI::Tutorial& tutorial = gameAPI::profile::getStarBase()->getTutorial();
    // A theme that is missing gives a negative index, so the assertion stops the test before that
    // index is used.
    const int32_t theme = tutorial.getThemeIndex("TutorialAttack3");
    ASSERT_GE(theme, 0) << "carried over to the real base";
    EXPECT_TRUE(tutorial.isThemeComplete(theme));
}

}  // namespace
}  // namespace session_test
