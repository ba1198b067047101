#include "ZEVEngine/ios/app/host.h"

#include <algorithm>

#include "ZEVEngine/ios/app/HLXAppDelegate.h"
#include "ZEVEngine/ios/app/HLXViewController.h"
#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "ZEVEngine/ios/app/ZEVViewController.h"
#include "ZEVEngine/ios/app/audio_session.h"
#include "ZEVEngine/ios/app/engine_params.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/ios/app/screenshot.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "frameworks/UIKit/RunLoop.h"
#include "sources/root/root.h"

namespace host {

namespace {

// The longest wait between two turns of the loop, so that window events and a stop are seen soon.
constexpr double kMaxWaitMs = 10.0;

bool limitReached(const FrameLimits& limits, int64_t frames, uint64_t start) {
    if (limits.maxFrames > 0 && frames >= limits.maxFrames) return true;
    return limits.maxSeconds > 0.0 && zev_time::getElapsedMs(start) >= limits.maxSeconds * 1000.0;
}

}  // namespace

int runHost(const HostOptions& options, const std::atomic<bool>& stop) {
    LaunchOptions launch;
    launch.folders = resolveFolders(options.dataFolder, options.documentsFolder, options.cachesFolder);
    launch.screenWidth = options.screenWidth;
    launch.screenHeight = options.screenHeight;
    launch.windowed = options.window == wmOn || (options.window == wmAuto && UIWindow::hasDisplay());
    // The process may have run the game before (the tests do): the run counts its own script errors.
    const uint32_t scriptErrorsBefore = root::getNumLuaErrors();
    installAudioSession();
    for (const auto& [id, value] : options.settings) settings::set(id, value.c_str());
    ZEVGLView::setFrameInterval(1.0 / options.framesPerSecond);
    HLXViewController::setMetalAllowed(options.metalAllowed);
    setTablet(options.tablet);

    HLXAppDelegate delegate;
    delegate.didFinishLaunching(launch);
    ZEVView* view = delegate.getViewController()->getView();
    const uint64_t start = zev_time::getTicks();
    bool quit = false;
    while (!stop.load() && !quit && !limitReached(options.limits, view->getFramesDrawn(), start)) {
        if (UIWindow* window = delegate.getWindow()) {
            for (const UIEvent& event : window->pollEvents()) quit = quit || !delegate.handleEvent(event);
        }
        delegate.deliverDueNotifications();
        const double untilNext = RunLoop::main().runDue();
        if (limitReached(options.limits, view->getFramesDrawn(), start)) break;
        zev_time::sleepMs(untilNext < 0.0 ? kMaxWaitMs : std::min(untilNext, kMaxWaitMs));
    }
    const int64_t framesDrawn = view->getFramesDrawn();
    int exitCode = 0;
    if (!options.screenshot.empty()) {
        if (!saveScreenshot(view->getShownFrame(), view->getWidth(), view->getHeight(), options.screenshot)) exitCode = 1;
    }
    delegate.applicationWillTerminate();
    RunLoop::main().reset();
    // The run's own account, once every script has stopped: the count takes in the errors of the teardown too
    // (each also shown as a "Lua error" alert), and whoever runs the client reads it here.
    ZEV_LOG_INFO("Frames drawn: %lld\n", static_cast<long long>(framesDrawn));
    ZEV_LOG_INFO("Script errors: %u\n", root::getNumLuaErrors() - scriptErrorsBefore);
    return exitCode;
}

}  // namespace host
