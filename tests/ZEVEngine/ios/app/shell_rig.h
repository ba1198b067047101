#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ZEVEngine/ios/app/HLXAppDelegate.h"
#include "ZEVEngine/ios/app/ZEVView.h"
#include "ZEVEngine/ios/app/ZEVViewController.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "frameworks/UIKit/RunLoop.h"
#include "frameworks/UIKit/UIAlertView.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/event_recorder.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/pump.h"

namespace support {

// The whole shell on temporary folders: the game's delegate launched with the engine against a loopback game
// server that knows no answer; windowed runs use SDL's offscreen video driver.
class ShellRig : public AssertionTest {
protected:
    void SetUp() override {
        std::string folder = (std::filesystem::temp_directory_path() / "zev_shell_XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        root = folder;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a driver already chosen (x11 under Xvfb) stays
        setenv("ALSOFT_DRIVERS", "null", 1);
        ASSERT_TRUE(server.start());
        settings::set(settings::siGameServerUrl, server.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, server.url(false).c_str());
        settings::set(settings::siDefineServiceHost, server.hostAndPort().c_str());
        settings::set(settings::siOfflineTutorial, "0");
    }
    void TearDown() override {
        delegate.reset();
        RunLoop::main().reset();
        UIAlertView::reset();
        // A request still in flight at shutdown ends on its own worker before the next start-up.
        EXPECT_TRUE(pollUntil([] { return !zev_curl::isShutdownPending(); }));
        settings::resetAll();
        std::filesystem::remove_all(root);
    }

    LaunchOptions launchOptions(bool windowed = false) const {
        LaunchOptions options;
        options.folders.data = (root / "bundle/data").string();
        options.folders.documents = (root / "Documents").string();
        options.folders.caches = (root / "Caches").string();
        std::filesystem::create_directories(options.folders.documents);
        std::filesystem::create_directories(options.folders.caches);
        options.windowed = windowed;
        return options;
    }
    // Launches the game's delegate; the engine runs until terminate().
    void launch(const LaunchOptions& options) {
        delegate = std::make_unique<HLXAppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching(options));
        events.listen({1, 2, 3, 6, 8, 11, 12, 13});
    }
    void terminate() {
        delegate->applicationWillTerminate();
        events.detach();
    }
    ZEVView& view() { return *delegate->getViewController()->getView(); }

    std::filesystem::path root;
    GameServer server{GameServerOptions{}};
    std::unique_ptr<HLXAppDelegate> delegate;
    EventRecorder events;
};

}  // namespace support
