#include <gtest/gtest.h>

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
        if (line.starts_with("[record] ")) {
            lines.push_back(line.substr(9));
            continue;
        }
        for (const char* text : {"Hello world!", "Shutdowning...", "Good bye..."}) {
            if (line.ends_with(text)) lines.push_back(text);
        }
    }
    return lines;
}

class AppStartupTest : public support::AssertionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gameServer.start());
        AppRecord::take();
        app::testing::setStepTrace(&AppRecord::step);
    }
    void TearDown() override { app::testing::setStepTrace(nullptr); }

    void shutdown() {
        app::shutdown();
        gameServer.afterShutdown();
    }

    HeldGameServer gameServer;
};

TEST_F(AppStartupTest, StartsAndStopsEveryModuleInItsOrder) {
    EngineInitParams params;
    setDefaultInitParams(params);
    std::strcpy(params.secondaryDeviceId, "second-id");

    ::testing::internal::CaptureStdout();
    AppRecord::installHooks();
    app::init(params);
    event::subscribeHandler(EVENT_APP_SHUTDOWN, &AppRecord::event);
    const std::vector<std::string> startup = orderedLines(::testing::internal::GetCapturedStdout());

    const std::vector<std::string> expectedStartup = {
        "setGlobalValue platform=ios",
        "setGlobalValue zev_app_version=2.5.0",
        "setGlobalValue android_device_id=second-id",
        "trackAnalyticsEvent start_game/engine_init/system/",
        "Hello world!",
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
    EXPECT_EQ(gameServer.requests()[0].path, "/api/get/no_adv_id");

    ::testing::internal::CaptureStdout();
    app::shutdown();
    const std::vector<std::string> shutdownLines = orderedLines(::testing::internal::GetCapturedStdout());

    const std::vector<std::string> expectedShutdown = {
        "Shutdowning...",
        "step post EVENT_APP_SHUTDOWN",
        "event 13",
        "step profiler::shutdown",
        "step unsubscribe loading events",
        "step page_manager::shutdown",
        "step luaZev::shutdown",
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
        "Good bye...",
    };
    EXPECT_EQ(shutdownLines, expectedShutdown);
    gameServer.afterShutdown();
    // Every module released its lock, and the hook table is empty again.
    EXPECT_EQ(critical_section_impl::logSectionsInUse(), 0);
    EXPECT_FALSE(platform::setGlobalValue("platform", "ios"));
}

TEST_F(AppStartupTest, PlatformNameFollowsTheDeviceKind) {
    for (bool tablet : {false, true}) {
        AppRecord::installHooks();
        platform::setIsTabletCallback(tablet ? +[] { return true; } : +[] { return false; });
        EngineInitParams params;
        setDefaultInitParams(params);
        app::init(params);
        shutdown();
        const std::vector<std::string> entries = AppRecord::take();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front(), tablet ? "setGlobalValue platform=ioshd" : "setGlobalValue platform=ios");
    }
}

TEST_F(AppStartupTest, WithoutRendererStartUpReportsAndCompletes) {
    EngineInitParams params;
    setDefaultInitParams(params);  // renderApi -1
    ::testing::internal::CaptureStdout();
    app::init(params);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Fail to initialize Render instance, because API value is invalid: '-1'!"), std::string::npos);
    // Without device details the request layer does not start, so the account gets no queue; without a
    // persistent storage root the content folder cannot be made either.
    EXPECT_EQ(asserts.take(), (Texts{"renderInit", "s.ownQueue != 0", "!\"Fail to create directory!\""}));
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
    EXPECT_EQ(std::string(copy->deviceId), std::string(sizeof(copy->deviceId) - 1, 'd'));
    EXPECT_EQ(copy->renderApi, 7);
    EXPECT_EQ(copy->inputScale, 2.0f);
    const std::vector<std::string> entries = AppRecord::take();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[2], "setGlobalValue android_device_id=" + std::string(sizeof(params.secondaryDeviceId), 's'));
    shutdown();
}

}  // namespace
