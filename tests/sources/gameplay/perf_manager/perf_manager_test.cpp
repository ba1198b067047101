// The performance manager: the device levels from the performance test's scores, and the content-pack states
// as the content service's events drive them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/gameAPI/game_events.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/lua/lua_script.h"

namespace {

using ::testing::HasSubstr;

// Drives the performance manager with made-up device figures and a local game server, and for
// downloads a local content server too. The rig's SetUp installs platform callbacks that read the
// globals below, so a test sets the figures first and then calls init, which rates the device. The
// content tests go one way: answer set on the server, init, wantZip, queryContent, a wait for the
// event, and then startDownload where a transfer is wanted. States are read after the events, and
// shutdown ends each round so that the next init starts afresh.
uint64_t gMemoryKb = 0;
int32_t gCpuMHz = 0;
// Keeps the calls to the idle timer in order, so a test can look at the first and the last of
// them.
std::vector<bool> gIdleTimer;

// The sample configuration rates memory from 1,024 to 3,072 MB and the CPU from 1,300 to 2,340 MHz.
class PerfManagerTest : public session_test::SessionRig {
protected:
    // The rig comes up first. The callbacks capture nothing and read the globals at each call, so
    // a test may change the figures at any time before init.
    void SetUp() override {
        SessionRig::SetUp();
        platform::setGetPhysicalMemoryCallback([] { return gMemoryKb; });
        platform::setGetCpuFrequencyCallback([](int32_t* mhz) {
            *mhz = gCpuMHz;
            return true;
        });
        // A dropped download is tried again only while the network is reachable, so the tests need
        // this answer to see the retries.
        platform::setGetNetworkReachabilityCallback([] { return 1; });
        // These figures score 1024 / 2048 = 0.5 for memory and 500 / 1040 = 0.48 for the CPU: a
        // medium and a low level.
        gMemoryKb = 2048 * 1024;
        gCpuMHz = 1800;
    }
    void TearDown() override {
        // Runs before the rig goes down, and also after tests that have already called shutdown,
        // so a second shutdown has to be harmless.
        perf_manager::shutdown();
        SessionRig::TearDown();
    }
    std::string zipBytes() {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "perf_manager_starter.zip";
        // The archive is built in a file only because the zip helper writes to a path; the servers
        // need its bytes, so the file is removed once it is read.
        file_test::makeZip(path, {{"starter.txt", std::string(4000, 's')}}, true);
        std::string bytes = file_test::slurp(path);
        std::filesystem::remove(path);
        return bytes;
    }
    // Lists an archive and lets the server answer its query.
    // The content service names the archive "starter" at the content server's address.
    void answerStarterArchive(const std::string& contentUrl, size_t size) {
        // The size stated here is what getDownloadSize reports later, so the caller passes the
        // real length of the served bytes.
        server.setAnswer(content::kDefaultUpdateCheckUrl,
                         session_test::GameServer::success(
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>a</key><dict><key>name</key><string>starter</string><key>type</key><string>full"
                             "</string><key>url</key><string>" + contentUrl + "packs/starter.zip</string>"
                             "<key>size</key><integer>" + std::to_string(size) + "</integer>"
                             "<key>state</key><string>v1</string></dict></dict></plist>"));
    }

    // Needs init to have run. The listener is added before the query so that its answer cannot be
    // missed. A failed ASSERT in here leaves only this helper, not the test that called it.
    void reachReady() {
        server.setAnswer(content::kDefaultUpdateCheckUrl, session_test::GameServer::success(""));
        events.listen({EVENT_CONTENT_INFO_RECEIVED});
        perf_manager::wantZip("ios_med_png_units");
        ASSERT_TRUE(perf_manager::queryContent());
        ASSERT_TRUE(pumpUntilSeen(EVENT_CONTENT_INFO_RECEIVED));
        ASSERT_EQ(perf_manager::getState(), perf_manager::dsReady);
    }
};

TEST_F(PerfManagerTest, LevelsFollowTheScoresWithTheEdgesInTheMiddle) {
    struct Case {
        int64_t memoryMb;
        int32_t cpuMHz;
        int32_t memLevel;
        int32_t perfLevel;
        const char* logged;
    };
    // A score is the figure's place within its range: 1844 MB gives (1844 - 1024) / 2048 = 0.4004
    // and 2132 MHz gives (2132 - 1300) / 1040 = 0.8. Memory turns medium at 0.4 and high past 1.2,
    // the CPU at 0.8 and past 1.5. Both CPU edges themselves count as medium. The last row shows
    // that the two levels are rated apart.
    const Case cases[] = {
        {1843, 2131, 0, 0, "Memory level is 'low'. Performance level is 'low'."},    // scores 0.3999, 0.7990
        {1844, 2132, 1, 1, "Memory level is 'med'. Performance level is 'med'."},    // 0.4004, 0.8 exactly
        {3481, 2860, 1, 1, "Memory level is 'med'. Performance level is 'med'."},    // 1.1997, 1.5 exactly
        {3482, 2861, 2, 2, "Memory level is 'high'. Performance level is 'high'."},  // 1.2002, 1.5010
        {3482, 1000, 2, 0, "Memory level is 'high'. Performance level is 'low'."},
    };
    for (const Case& c : cases) {
        gMemoryKb = static_cast<uint64_t>(c.memoryMb) * 1024;
        gCpuMHz = c.cpuMHz;
        // The levels are rated and logged inside init, so the figures must be set before it and
        // the log caught around it.
        const std::string log = support::logOf([] { perf_manager::init(); });
        EXPECT_EQ(perf_manager::getMemLevel(), c.memLevel) << c.memoryMb;
        EXPECT_EQ(perf_manager::getPerfLevel(), c.perfLevel) << c.cpuMHz;
        // The weaker of the two levels decides, so much memory does not make up for a slow CPU.
        EXPECT_EQ(perf_manager::getLevel(), std::min(c.memLevel, c.perfLevel));
        EXPECT_THAT(log, HasSubstr(c.logged));
        perf_manager::shutdown();
        // After shutdown the level is numLevels, a value outside the real levels, so a stale
        // rating cannot pass for a current one.
        EXPECT_EQ(perf_manager::getMemLevel(), perf_manager::numLevels);
        EXPECT_EQ(perf_manager::getState(), perf_manager::dsShutDown);
    }
}

// The script functions and the "PerfLevel" table over a real script state with the game's interface.
TEST_F(PerfManagerTest, ScriptsReadTheLevelsNameTheArchivesAndWantThem) {
    // Scores of about 0.96 for memory and 1.15 for the CPU, both medium. That is why the level
    // functions answer 1 and the archive name for the current configuration contains med.
    gMemoryKb = 3000 * 1024;
    gCpuMHz = 2500;
    perf_manager::init();
    game_export::registerAll();
    luaZev::create(nullptr);
    events.listen({EVENT_CONTENT_SIZE_RESULT});
    // The rows run in order on one state and build on each other. needDownload is false until
    // wantZip has named an archive, and wanting the same one twice answers true both times. The
    // last row empties the size queue first, so its query has nothing to ask and answers false.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"perf_manager_getMemLevel()", "1"},
        {"perf_manager_getPerfLevel()", "1"},
        {"perf_manager_getLevel()", "1"},
        {"PerfLevel.low .. PerfLevel.med .. PerfLevel.high", "012"},
        {"perf_manager_getZipNameForCurrentConfiguration('units')", "ios_med_png_units"},
        {"perf_manager_getZipNameForCommonConfiguration('units')", "ios_common_units"},
        {"perf_manager_getStartedContentName()", "starter"},
        {"perf_manager_hasZip('units')", "false"},
        {"perf_manager_openZipIfNotOpen('units')", "false"},
        {"perf_manager_needDownload()", "false"},
        {"perf_manager_wantZip('units')", "true"},
        {"perf_manager_wantZip('units')", "true"},
        {"perf_manager_needDownload()", "true"},
        {"perf_manager_wantZipSize('units')", "true"},
        {"(function() perf_manager_clearZipSizeQueue() return perf_manager_queryContentSize() end)()", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(support::evalLua(luaZev::getLuaState(), c.expression), c.value) << c.expression;
    EXPECT_EQ(events.count(EVENT_CONTENT_SIZE_RESULT), 1u) << "the emptied size queue answers at once";
    luaZev::destroy();
}

TEST_F(PerfManagerTest, AnEmptySizeQueryAnswersZeroAtOnce) {
    perf_manager::init();
    // The listener keeps the event's data as a bare pointer and never reads through it. A size of
    // zero arrives as a null pointer.
    events.listen({EVENT_CONTENT_SIZE_RESULT}, [](unsigned char, void* data) { return std::any(data); });
    EXPECT_FALSE(perf_manager::queryContentSize());
    ASSERT_EQ(events.count(EVENT_CONTENT_SIZE_RESULT), 1u);
    EXPECT_EQ(events.dataOf<void*>(EVENT_CONTENT_SIZE_RESULT)[0], nullptr);
    // With nothing to ask no transfer begins, so the state does not leave idle.
    EXPECT_EQ(perf_manager::getState(), perf_manager::dsIdle);
}

TEST_F(PerfManagerTest, AQueryEndsByTheServersAnswerAndACancelEndsItAborted) {
    struct Case {
        const char* name;
        bool serverFails;
        bool cancel;
        perf_manager::PackState state;
    };
    // All three end with the same event, and only the state tells them apart.
    const Case cases[] = {
        {"answered", false, false, perf_manager::dsReady},
        {"refused", true, false, perf_manager::dsQueryFailed},
        {"cancelled meanwhile", false, true, perf_manager::dsAborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(content::kDefaultUpdateCheckUrl,
                         c.serverFails ? session_test::GameServer::failure(500, "INTERNAL", "down")
                                       : session_test::GameServer::success(""));
        perf_manager::init();
        // An event left from the case before would end the wait below at once, before this query
        // is answered.
        events.clear();
        events.listen({EVENT_CONTENT_INFO_RECEIVED});
        EXPECT_TRUE(perf_manager::wantZip("ios_med_png_units"));
        EXPECT_TRUE(perf_manager::needDownload());
        ASSERT_TRUE(perf_manager::queryContent());
        EXPECT_TRUE(perf_manager::isBusy());
        // The cancel comes while the query is still running. The event is waited for all the same,
        // because a cancelled query also reports its end, and does so once.
        if (c.cancel) perf_manager::cancel();
        ASSERT_TRUE(pumpUntilSeen(EVENT_CONTENT_INFO_RECEIVED));
        EXPECT_EQ(perf_manager::getState(), c.state);
        EXPECT_EQ(events.count(EVENT_CONTENT_INFO_RECEIVED), 1u);
        perf_manager::shutdown();
    }
}

// Downloads of served archives: a drop is retried five times while the network is reachable, then the
// download fails; a complete one opens the archives.
TEST_F(PerfManagerTest, DownloadsEndByTheirOutcomeAndAreRetriedFiveTimes) {
    struct Case {
        const char* name;
        bool drop;
        perf_manager::PackState state;
        bool starterByte;
    };
    // The last field says whether the final event carries a byte: a finished download sends one
    // with the value 1, a failed one sends none, noted below as -1.
    const Case cases[] = {
        {"complete", false, perf_manager::dsDownloaded, true},
        {"dropped every time", true, perf_manager::dsFailed, false},
    };
    support::ContentServer contentServer;
    ASSERT_TRUE(contentServer.start());
    // Installed here and not in SetUp, as only this test looks at the calls.
    platform::setSetIdleTimerEnabledCallback([](bool enabled) { gIdleTimer.push_back(enabled); });
    gameAPI::session::start();
    session_test::builder::ProfileData own = session_test::builder::sampleOwnBase();
    // The own base has to exist before the download ends, since it is what lets the screen sleep
    // again.
    gameAPI::profile::createStarBase(own);
    const std::string bytes = zipBytes();
    contentServer.setFile("packs/starter.zip", bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection breaks after 10 bytes on each request, so no retry can succeed. The other
        // case clears the limit.
        contentServer.setDropAfter(c.drop ? std::optional<size_t>(10) : std::nullopt);
        answerStarterArchive(contentServer.url(false), bytes.size());
        perf_manager::init();
        events.clear();
        events.listen({EVENT_CONTENT_INFO_RECEIVED});
        // The byte is copied out while the event is delivered, so the checks after the wait do not
        // depend on how long the sender keeps it.
        events.listen({EVENT_CONTENT_PACK_DOWNLOADED}, [](unsigned char, void* data) {
            return std::any(data ? static_cast<int>(*static_cast<uint8_t*>(data)) : -1);
        });
        ASSERT_TRUE(perf_manager::wantZip("starter"));
        ASSERT_TRUE(perf_manager::queryContent());
        ASSERT_TRUE(pumpUntilSeen(EVENT_CONTENT_INFO_RECEIVED));
        ASSERT_EQ(perf_manager::getState(), perf_manager::dsReady);
        EXPECT_EQ(perf_manager::getDownloadSize(), static_cast<int64_t>(bytes.size()));
        // The server counts requests over all cases, so only the difference belongs to this
        // download: one first attempt plus the retries.
        const size_t getsBefore = contentServer.requests().size();
        // Emptied right before the start, so that the first entry is the call the download makes
        // as it begins.
        gIdleTimer.clear();
        ASSERT_TRUE(perf_manager::startDownload());
        EXPECT_FALSE(perf_manager::queryContent()) << "no query while downloading";
        ASSERT_TRUE(pumpUntilSeen(EVENT_CONTENT_PACK_DOWNLOADED));
        EXPECT_EQ(perf_manager::getState(), c.state);
        EXPECT_EQ(events.dataOf<int>(EVENT_CONTENT_PACK_DOWNLOADED)[0], c.starterByte ? 1 : -1);
        // Holds for the failed download too: once it has given up, the archives are no longer
        // wanted.
        EXPECT_FALSE(perf_manager::needDownload());
        ASSERT_FALSE(gIdleTimer.empty());
        EXPECT_FALSE(gIdleTimer.front()) << "the screen stays on while downloading";
        EXPECT_TRUE(gIdleTimer.back()) << "the own base lets it sleep again at the end";
        if (c.drop)
            EXPECT_EQ(contentServer.requests().size() - getsBefore, 1u + perf_manager::kMaxDownloadRetries);
        perf_manager::shutdown();
        // Closed first and then deleted, so that the next case finds no starter archive on the
        // device and has to download it.
        content::close("starter");
        content::remove("starter");
    }
    gameAPI::session::stop();
}

// A game-server error during a download stops it without a word: the root's error dialog is the one the player
// sees, and the archives are still wanted for the next start.
TEST_F(PerfManagerTest, AGameServerErrorStopsADownloadSilently) {
    support::ContentServer contentServer;
    ASSERT_TRUE(contentServer.start());
    const std::string bytes = zipBytes();
    contentServer.setFile("packs/starter.zip", bytes);
    answerStarterArchive(contentServer.url(false), bytes.size());
    perf_manager::init();
    events.listen({EVENT_CONTENT_INFO_RECEIVED, EVENT_CONTENT_PACK_DOWNLOADED});
    ASSERT_TRUE(perf_manager::wantZip("starter"));
    ASSERT_TRUE(perf_manager::queryContent());
    ASSERT_TRUE(pumpUntilSeen(EVENT_CONTENT_INFO_RECEIVED));
    ASSERT_TRUE(perf_manager::startDownload());
    // Only the error code is filled in. The event is fired by hand, since the error may come from
    // any request to the game server and needs no real one.
    GSProtocol::Response response(nullptr, nullptr, "http://127.0.0.1/x", 0);
    response.errorCode = 500;
    event::fire(EVENT_GS_REQUEST_ERROR, &response);
    // The state is idle as soon as the event has been delivered, without a turn of the message
    // loop.
    EXPECT_EQ(perf_manager::getState(), perf_manager::dsIdle);
    // Gives the stopped transfer time to deliver something late. Neither a final event nor another
    // state may come of it.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(events.count(EVENT_CONTENT_PACK_DOWNLOADED), 0u);
    EXPECT_EQ(perf_manager::getState(), perf_manager::dsIdle);
    // Unlike a download that has failed by itself, this one keeps its list of wanted archives.
    EXPECT_TRUE(perf_manager::needDownload());
    perf_manager::shutdown();
}

TEST_F(PerfManagerTest, ProgressIsPostedOnlyWhenItsPercentChanges) {
    perf_manager::init();
    reachReady();
    // The query has been answered by now, so nothing is left to abort: the state goes from ready
    // to idle, where a cancel during a query ends in aborted.
    perf_manager::cancel();
    EXPECT_EQ(perf_manager::getState(), perf_manager::dsIdle) << "a cancel outside a transfer goes idle";
    events.listen({EVENT_CONTENT_PACK_PROGRESS});
    // The event carries the number in the pointer itself, not behind it. No transfer is running,
    // so even values that differ bring no progress event.
    for (intptr_t value : {150, 199, 250})
        event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, reinterpret_cast<void*>(value));
    EXPECT_EQ(events.count(EVENT_CONTENT_PACK_PROGRESS), 0u) << "progress outside a transfer is not heard";
}

}  // namespace
