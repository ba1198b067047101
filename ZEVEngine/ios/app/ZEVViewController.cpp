/*
 * Drives the engine's life on the screen: createView picks and keeps the view, initImpl starts the
 * engine on it and puts up the launch image, and invalidate takes everything down again.
 * createView has to come first, as initImpl stops without a view. Two one-shot timers on the main
 * run loop drive the loading screen: one brings up the caption, the other clears the screen
 * shortly after loading completes. Lifecycle events go straight on to the engine, while starting
 * and stopping the frames also informs the ad and game centres when they exist.
 */
#include "ZEVEngine/ios/app/ZEVViewController.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "ZEVEngine/ios/app/ZEVMTKView.h"
#include "ZEVEngine/ios/app/shell_assert.h"
#include "ZEVEngine/ios/services/AdCenter.h"
#include "ZEVEngine/ios/services/GameCenter.h"
#include "ZEVEngine/ios/services/PurchaseCenter.h"
#include "ZEVEngine/ios/services/platform_services.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// The controller constructed last; not owned.
ZEVViewController* gController = nullptr;

// In seconds. A load that completes sooner cancels the timer, so the launch image never gets a
// caption.
constexpr double kShowLoadingTextDelay = 1.0;
constexpr float kHideLoadingScreenDelay = 0.2f;

}  // namespace

ZEVViewController::ZEVViewController() { gController = this; }

ZEVViewController::~ZEVViewController() {
    // Does nothing if invalidate already ran. The subclass part is gone by now, so
    // onEngineShutdown resolves to the empty base version; a game's own override runs only when
    // invalidate is called before destruction.
    invalidate();
    // A controller made later has taken the pointer over and keeps it.
    if (gController == this) gController = nullptr;
}

ZEVViewController* ZEVViewController::get() { return gController; }

// The new view is built before mView lets go of an old one, and two views at once stop the
// process, so call this only while no view is held.
ZEVView* ZEVViewController::createView(const host::HostFolders& folders, int32_t width, int32_t height) {
    mScreenWidth = width;
    mScreenHeight = height;
    if (canUseMetalAPI()) {
        if (std::unique_ptr<ZEVMTKView> metal = ZEVMTKView::create(folders, width, height)) {
            mView = std::move(metal);
            return mView.get();
        }
    }
    ZEV_LOG_INFO("Fail to create Metal View, using OpenGL view...\n");
    mView = std::make_unique<ZEVGLView>(folders, width, height);
    return mView.get();
}

void ZEVViewController::initImpl() {
    mServices = std::make_unique<PlatformServices>();
    // The engine start-up runs inside the assert's argument, so the macro has to evaluate it in
    // every build.
    ZEV_SHELL_FATAL_ASSERT(mView && mView->initEngine());
    // The launch image covers the view until the initial loading is complete.
    mLoadingImage = std::max(mScreenWidth, mScreenHeight) == 568 ? "Default-568h-Landscape@2x.png" : "Default-Landscape.png";
    mShowLoadingTextCall = RunLoop::main().scheduleTimer(kShowLoadingTextDelay, false, [this] {
        // The id is cleared first, so a later invalidate doesn't cancel a timer that has already
        // fired.
        mShowLoadingTextCall = 0;
        showLoadingText();
    });
    onEngineInit();
    // Frames don't start here: the next viewWillAppear starts them.
    mNeedStartAnimationOnWillAppear = true;
}

void ZEVViewController::startAnimation() {
    if (mView) mView->startAnimation();
    if (AdCenter* ads = AdCenter::get()) ads->onResume();
    if (GameCenter* gameCenter = GameCenter::get()) gameCenter->onActivate();
}

// Mirrors startAnimation in reverse: the services pause while the view still animates, then the
// frames stop.
void ZEVViewController::stopAnimation() {
    if (GameCenter* gameCenter = GameCenter::get()) gameCenter->onDeactivate();
    if (AdCenter* ads = AdCenter::get()) ads->onPause();
    if (mView) mView->stopAnimation();
}

void ZEVViewController::viewWillAppear() {
    if (mNeedStartAnimationOnWillAppear) startAnimation();
}

void ZEVViewController::viewWillDisappear() { stopAnimation(); }

bool ZEVViewController::needBGRun() const { return mView && mView->needBGRun(); }

void ZEVViewController::onActivate() { app::onActivate(); }
void ZEVViewController::onDeactivate() { app::onDeactivate(); }
void ZEVViewController::onEnterBackground() { app::onEnterBackground(); }
void ZEVViewController::onResumeForeground() { app::onResumeForeground(); }
void ZEVViewController::onReceiveMemoryWarning() { app::onMemoryWarning(); }

void ZEVViewController::onReceiveRemoteNotification(const char* pushId) {
    if (mView && mView->isAnimating()) return;
    if (!pushId) {
        ZEV_LOG_WARNING("Push id is null! Ignoring notification!\n");
        return;
    }
    char buffer[512] = {};
    // Keeps at most 511 characters; strncpy adds no zero byte to a longer id, so the zeroed last
    // byte ends it.
    std::strncpy(buffer, pushId, sizeof(buffer) - 1);
    platform::onReceiveRemoteNotification(buffer);
}

void ZEVViewController::onReceiveLocalNotification(int32_t tag) { platform::onReceiveLocalNotification(tag); }

void ZEVViewController::onInitialLoadingProgress(int32_t progress) {
    if (!mLoadingTextShown) return;
    // Whole percents, rounded down: 4567 gives "Loading 45%". Progress reported before the caption
    // is up is dropped, not kept for later.
    mLoadingText = "Loading " + std::to_string(progress / 100) + "%";
}

void ZEVViewController::onInitialLoadingComplete() {
    ZEV_LOG_INFO("Initial loading complete\n");
    if (AdCenter* ads = AdCenter::get()) ads->start();
    // Cancelled first, so the caption can't appear during the short wait before the screen goes. A
    // repeated call restarts that wait.
    RunLoop::main().invalidate(mShowLoadingTextCall);
    mShowLoadingTextCall = 0;
    RunLoop::main().invalidate(mHideLoadingScreenCall);
    mHideLoadingScreenCall = RunLoop::main().scheduleTimer(static_cast<double>(kHideLoadingScreenDelay), false, [this] {
        mHideLoadingScreenCall = 0;
        hideLoadingScreen();
    });
}

void ZEVViewController::showLoadingText() {
    if (mLoadingTextShown) return;
    mLoadingTextShown = true;
    mLoadingText = "Loading";
}

// The empty image name is what tells readers that the loading screen is down; with the flag off,
// later progress no longer changes the text.
void ZEVViewController::hideLoadingScreen() {
    mLoadingImage.clear();
    mLoadingTextShown = false;
    mLoadingText.clear();
}

void ZEVViewController::initVideoAd() {
    if (AdCenter* ads = AdCenter::get()) ads->initVideo();
}

void ZEVViewController::invalidate() {
    if (!mView) return;
    stopAnimation();
    onEngineShutdown();
    // The store's session ends while the engine's purchase module still runs, so what it owes (an open product
    // request) is answered into a live module, not into one already shut down.
    if (PurchaseCenter* store = PurchaseCenter::get()) store->closeSession();
    // The engine shuts down while the view object still exists, and the services outlive both.
    mView->invalidate();
    mView.reset();
    mServices.reset();
    // Both callbacks capture this, so neither may stay scheduled once the controller goes.
    RunLoop::main().invalidate(mShowLoadingTextCall);
    RunLoop::main().invalidate(mHideLoadingScreenCall);
    mShowLoadingTextCall = 0;
    mHideLoadingScreenCall = 0;
    hideLoadingScreen();
}
