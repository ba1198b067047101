/*
 * Runs the engine's start-up and shutdown whole, in part and repeatedly, and compares the step
 * names it traces with fixed or derived lists. The trace hook, the platform hooks and the event
 * handlers all write into the static entry list of AppRecord, which also prints them, so captured
 * output shows them between the engine's own log lines. The list and the hook outlive a test, so
 * the fixture clears both. A held game server keeps the account from authenticating, and its held
 * request has to end after a shutdown before the engine starts again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "tests/ZEVEngine/native/app/app_rig.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/task.h"

namespace {

// The log lines of the engine application and the recorded entries, in the order they were written.
std::vector<std::string> orderedLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // The prefix is nine characters long, so "[record] step file::init" becomes "step
        // file::init".
        if (line.starts_with("[record] ")) {
            lines.push_back(line.substr(9));
            continue;
        }
        // The engine's own lines are matched by their ends, so whatever the log writes in front of
        // the text does not matter, and just the bare text is kept. Other log lines are dropped.
        for (const char* text : {"Hello world!", "Shutdowning...", "Good bye..."}) {
            if (line.ends_with(text)) lines.push_back(text);
        }
    }
    return lines;
}

// The tests start the engine themselves, as a shell does.
class AppStartupTest : public support::EngineRig {
protected:
    // The server comes up before any start-up because starting it also writes its addresses into
    // the settings the account reads. Entries left by an earlier test are dropped before the trace
    // begins.
    void SetUp() override {
        EngineRig::SetUp();
        ASSERT_TRUE(gameServer.start());
        AppRecord::take();
        app::testing::setStepTrace(&AppRecord::step);
    }
    void TearDown() override {
        app::testing::setStepTrace(nullptr);
        // Without a renderer and device details start-up raises assertions; one test checks them.
        asserts.take();
        EngineRig::TearDown();
    }

    // Ends one run so that another can begin in the same test: the held transfer has closed before
    // this returns.
    void shutdown() {
        app::shutdown();
        gameServer.afterShutdown();
    }

    HeldGameServer gameServer;
};

// The expected lists hold steps, hook calls and log lines together, so moving a hook call to
// another step fails the test just as swapping two steps does.
TEST_F(AppStartupTest, StartsAndStopsEveryModuleInItsOrder) {
    EngineInitParams params;
    setDefaultInitParams(params);
    std::strcpy(params.secondaryDeviceId, "second-id");

    // Capturing begins before the hooks go in, because the first hook calls come even before
    // "Hello world!".
    logCapture.start();
    AppRecord::installHooks();
    app::init(params);
    // The handler is added after init, as event::init is itself one of the start-up steps.
    AppRecord::recordEvent(events, EVENT_APP_SHUTDOWN);
    const std::vector<std::string> startup = orderedLines(logCapture.take());

    // The account id is published empty, since no id is known at that point.
    const std::vector<std::string> expectedStartup = {
        "setGlobalValue platform=ios",
        "setGlobalValue zev_app_version=2.5.0",
        "setGlobalValue android_device_id=second-id",
        "trackAnalyticsEvent start_game/engine_init/system/",
        "Hello world!",
        "step network_host::install",
        "step prerequisites::init",
        "step zev_time::init",
        "step file::init",
        "step vary::init",
        "step vary::createQueue",
        "step event::init",
        "step task::init",
        "step plist::init",
        "step zev_freetype::init",
        "step render::init",
        "step debugDraw::init",
        "step localization::init",
        "step SoundManager::init",
        "step SoundLoader::init",
        "step music::init",
        "step GameSound::init",
        "step network_stream::init",
        "step GSProtocol::init",
        "step account_new::init",
        "setGlobalValue zev_account_id=",
        "trackAnalyticsEvent start_game/engine_init/define_service_start/",
        "step content::init",
        "step notification::init",
        "step resource_loader::init",
        "step page_manager::init",
        "step UIElement::init",
        "step ads_manager::init",
        "step game_center::init",
        "step purchase::init",
        "step config::init",
        "step texture_cache::init",
        "step luaZev::init",
        "step createAppLock",
        "step subscribe EVENT_ACCOUNT_AUTHENTICATED",
        "step account_new::authenticate",
    };
    EXPECT_EQ(startup, expectedStartup);
    // The account asked the loopback define service, whose answer is held until shutdown.
    ASSERT_TRUE(gameServer.waitForRequests(1));
    // With no advertising id in the parameters, the request path carries a fixed word in its
    // place.
    EXPECT_EQ(gameServer.requests()[0].path, "/api/get/no_adv_id");

    logCapture.start();
    app::shutdown();
    const std::vector<std::string> shutdownLines = orderedLines(logCapture.take());

    // The event entry stands directly after the step that posts it: handlers run at once, while
    // the other modules are still up. The order is no plain reversal of the start-up; task, for
    // one, starts eighth but is among the last to go.
    const std::vector<std::string> expectedShutdown = {
        "Shutdowning...",
        "step post EVENT_APP_SHUTDOWN",
        "event 13",
        "step profiler::shutdown",
        "step unsubscribe loading events",
        "step page_manager::shutdown",
        "step luaZev::shutdown",
        "step lifetime::endAll",
        "step UIElement::shutdown",
        "step config::shutdown",
        "step purchase::shutdown",
        "step game_center::shutdown",
        "step ads_manager::shutdown",
        "step notification::shutdown",
        "step account_new::shutdown",
        "step GSProtocol::shutdown",
        "step network_stream::shutdown",
        "step content::shutdown",
        "step resource_loader::shutdown",
        "step GameSound::shutdown",
        "step music::shutdown",
        "step SoundLoader::shutdown",
        "step SoundManager::shutdown",
        "step debugDraw::shutdown",
        "step render::shutdown",
        "step zev_freetype::shutdown",
        "step vary::shutdown",
        "step file::shutdown",
        "step localization::shutdown",
        "step texture_cache::shutdown",
        "step plist::shutdown",
        "step event::shutdown",
        "step platform::resetCallbacks",
        "step zev_time::shutdown",
        "step prerequisites::shutdown",
        "step destroyAppLock",
        "step task::shutdown",
        "step network_host::remove",
        "Good bye...",
    };
    EXPECT_EQ(shutdownLines, expectedShutdown);
    gameServer.afterShutdown();
    // Every module released its lock, and the hook table is empty again.
    EXPECT_EQ(critical_section_impl::logSectionsInUse(), 0);
    // The recording hook returns true, so false shows that it is no longer installed.
    EXPECT_FALSE(platform::setGlobalValue("platform", "ios"));
}

TEST_F(AppStartupTest, PlatformNameFollowsTheDeviceKind) {
    for (bool tablet : {false, true}) {
        // The hooks are installed in each round because shutdown resets the platform callbacks.
        // The unary plus turns both lambdas into plain function pointers, which gives the
        // conditional one common type.
        AppRecord::installHooks();
        platform::setIsTabletCallback(tablet ? +[] { return true; } : +[] { return false; });
        EngineInitParams params;
        setDefaultInitParams(params);
        app::init(params);
        shutdown();
        const std::vector<std::string> entries = AppRecord::take();
        ASSERT_FALSE(entries.empty());
        // The platform name is the first thing published, so it is still at the front although the
        // entries are taken after a whole run.
        EXPECT_EQ(entries.front(), tablet ? "setGlobalValue platform=ioshd" : "setGlobalValue platform=ios");
    }
}

TEST_F(AppStartupTest, WithoutRendererStartUpReportsAndCompletes) {
    EngineInitParams params;
    setDefaultInitParams(params);  // renderApi -1
    logCapture.start();
    app::init(params);
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Fail to initialize Render instance, because API value is invalid: '-1'!"), std::string::npos);
    // Without device details the request layer does not start, so the account gets no queue; without a
    // persistent storage root the content folder cannot be made either.
    EXPECT_EQ(asserts.take(), (Texts{"renderInit", "s.ownQueue != 0", "!\"Fail to create directory!\""}));
    // Start-up goes on past these failures: the engine counts as active, while the initial loading
    // stays unfinished.
    EXPECT_TRUE(app::isActive());
    EXPECT_FALSE(app::isInitialLoadingComplete());
    app::draw();  // nothing to draw without a renderer
    app::update(0.02f);
    shutdown();
}

TEST_F(AppStartupTest, CopiesTheParameterBlockAndTerminatesItsTexts) {
    EngineInitParams params;
    setDefaultInitParams(params);
    std::strcpy(params.dataPath, "/data");
    std::memset(params.deviceId, 'd', sizeof(params.deviceId));  // no terminating zero
    std::memset(params.secondaryDeviceId, 's', sizeof(params.secondaryDeviceId));
    params.renderApi = 7;
    params.inputScale = 2.0f;
    AppRecord::installHooks();
    app::init(params);
    std::strcpy(params.dataPath, "/changed");  // the engine keeps its own copy

    const EngineInitParams* copy = app::getInitParams();
    EXPECT_STREQ(copy->dataPath, "/data");
    // The array was filled to its last byte, so the copy keeps one character less: the last place
    // goes to the terminating zero.
    EXPECT_EQ(std::string(copy->deviceId), std::string(sizeof(copy->deviceId) - 1, 'd'));
    EXPECT_EQ(copy->renderApi, 7);
    EXPECT_EQ(copy->inputScale, 2.0f);
    const std::vector<std::string> entries = AppRecord::take();
    ASSERT_GE(entries.size(), 3u);
    // The hook is expected to get all sizeof characters of the secondary id, unlike the stored
    // device id above. Index 2 follows the platform and the version, hence the size check before
    // it.
    EXPECT_EQ(entries[2], "setGlobalValue android_device_id=" + std::string(sizeof(params.secondaryDeviceId), 's'));
    shutdown();
}

// The step names of the entries, without the other entries.
std::vector<std::string> stepsOf(const std::vector<std::string>& entries) {
    std::vector<std::string> steps;
    for (const std::string& entry : entries) {
        // Hook calls and events are left out, so "step task::init" gives "task::init" and "event
        // 13" gives nothing.
        if (entry.starts_with("step ")) steps.push_back(entry.substr(5));
    }
    return steps;
}

// Walks the whole list once and moves on in the part at each match. For the part {a, c} in {a, b,
// c} the position goes 1, 1, 2 and equals the part's size, so the answer is true. An empty part is
// found in any list.
bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    size_t at = 0;
    for (const std::string& item : whole) {
        if (at < part.size() && part[at] == item) ++at;
    }
    return at == part.size();
}

// Starts the first 0, 1, 2 and so on up to all steps, shuts each prefix down, and compares the
// result with the shutdown of the full engine.
TEST_F(AppStartupTest, EveryPartOfTheStartUpShutsDownExactlyWhatItStarted) {
    const int32_t count = app::testing::initStepCount();
    ASSERT_EQ(app::testing::initStepsThrough("account_new::authenticate"), count);
    // The result is a number of steps, not an index: network_host::install and prerequisites::init
    // make 2. An unknown name gives -1, and the name at index count, one past the last, is null.
    ASSERT_EQ(app::testing::initStepsThrough("prerequisites::init"), 2);
    EXPECT_EQ(app::testing::initStepsThrough("no such step"), -1);
    EXPECT_EQ(app::testing::initStepName(count), nullptr);

    // The whole list through the step runner shuts down as app::shutdown does.
    app::testing::initSteps(count);
    AppRecord::take();
    // The argument is the number of steps to leave started, so 0 takes down everything.
    app::testing::shutdownInitSteps(0);
    gameServer.afterShutdown();
    const std::vector<std::string> whole = stepsOf(AppRecord::take());
    // The full shutdown traces 36 steps against 34 at start-up, so steps do not pair up one to
    // one. That is why the loop below compares subsequences instead of names.
    ASSERT_EQ(whole.size(), 36u);
    EXPECT_EQ(whole.front(), "post EVENT_APP_SHUTDOWN");
    EXPECT_EQ(whole.back(), "network_host::remove");

    std::vector<std::string> previous;
    // Both ends are included: the round with 0 steps checks that a shutdown with nothing started
    // is harmless, and the last round has to equal the full list.
    for (int32_t started = 0; started <= count; ++started) {
        SCOPED_TRACE("first " + std::to_string(started) + " steps");
        app::testing::initSteps(started);
        std::vector<std::string> expectedStartup;
        for (int32_t i = 0; i < started; ++i) expectedStartup.push_back(app::testing::initStepName(i));
        EXPECT_EQ(stepsOf(AppRecord::take()), expectedStartup);
        EXPECT_EQ(app::testing::startedInitSteps(), started);

        app::testing::shutdownInitSteps(0);
        gameServer.afterShutdown();
        const std::vector<std::string> shutdown = stepsOf(AppRecord::take());
        // In the whole engine's order, and a step started later only adds shutdown steps.
        EXPECT_TRUE(isSubsequence(shutdown, whole));
        EXPECT_TRUE(isSubsequence(previous, shutdown));
        EXPECT_EQ(app::testing::startedInitSteps(), 0);
        EXPECT_EQ(critical_section_impl::logSectionsInUse(), 0);
        previous = shutdown;
    }
    EXPECT_EQ(previous, whole);
}

// Takes the engine down to its lower steps and builds it up again without restarting those.
TEST_F(AppStartupTest, UpperStepsShutDownAndStartAgainOverTheLowerOnes) {
    const int32_t count = app::testing::initStepCount();
    // This is 8, as task::init is the eighth step; plist::init at index 8 is then the first to be
    // shut down and restarted.
    const int32_t core = app::testing::initStepsThrough("task::init");
    app::testing::initSteps(count);
    AppRecord::take();

    app::testing::shutdownInitSteps(core);
    const std::vector<std::string> upper = stepsOf(AppRecord::take());
    EXPECT_EQ(app::testing::startedInitSteps(), core);
    for (const char* kept : {"vary::shutdown", "event::shutdown", "task::shutdown", "prerequisites::shutdown"}) {
        EXPECT_EQ(std::count(upper.begin(), upper.end(), kept), 0) << kept;
    }
    for (const char* gone : {"plist::shutdown", "GSProtocol::shutdown", "luaZev::shutdown", "destroyAppLock"}) {
        EXPECT_EQ(std::count(upper.begin(), upper.end(), gone), 1) << gone;
    }
    // The account belonged to the upper steps, so its held request has to end before they start
    // again.
    gameServer.afterShutdown();

    // The argument is the total to reach, not a number to add, so just the steps from core to
    // count - 1 run.
    app::testing::initSteps(count);
    std::vector<std::string> expectedRestart;
    for (int32_t i = core; i < count; ++i) expectedRestart.push_back(app::testing::initStepName(i));
    EXPECT_EQ(stepsOf(AppRecord::take()), expectedRestart);
    app::testing::shutdownInitSteps(0);
    gameServer.afterShutdown();
    EXPECT_EQ(critical_section_impl::logSectionsInUse(), 0);
}

}  // namespace
