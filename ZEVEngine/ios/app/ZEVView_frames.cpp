// Frames of the view: one frame, the update between frames, and the background run that keeps the engine's update
// queues going for a while once the frames stop.
#include "ZEVEngine/ios/app/ZEVView.h"

#include "ZEVEngine/ios/app/ZEVAppDelegate.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

constexpr float kBGUpdateInterval = 0.05f;

double gFrameInterval = 1.0 / 60.0;

// The time of the last update on the engine clock; set when the view is made and by every update.
uint64_t gLastUpdate = zev_time::getTicks();

ProfilerNode& frameNode() {
    static ProfilerNode node("frame");
    return node;
}

ProfilerNode& renderNode() {
    static ProfilerNode node("render");
    return node;
}

}  // namespace

void ZEVView::resetUpdateClock() { gLastUpdate = zev_time::getTicks(); }

void ZEVView::setFrameInterval(double seconds) {
    gFrameInterval = seconds;
    profiler::setFrameRateCap(seconds > 0.0 ? static_cast<float>(1.0 / seconds) : 0.0f);
}

double ZEVView::getFrameInterval() { return gFrameInterval; }

void ZEVView::drawFrame() {
    if (mIsDrawFrameDisabled) {
        update();
        return;
    }
    profiler::beginFrame();
    {
        ProfilerSample frame(frameNode());
        startFrame();
        update();
        {
            ProfilerSample render(renderNode());
            app::draw();
        }
        finishFrame();
    }
    profiler::endFrame();
    ++mFramesDrawn;
}

void ZEVView::update() {
    const uint64_t now = zev_time::getTicks();
    app::update(static_cast<float>(zev_time::getTicksDiffMs(gLastUpdate, now) / 1000.0));
    gLastUpdate = now;
}

void ZEVView::startAnimation() {
    if (mIsAnimating) return;
    onStartAnimation();
    mIsAnimating = true;
    dropBGTimers();
}

void ZEVView::stopAnimation() {
    if (!mIsAnimating) return;
    onStopAnimation();
    mIsAnimating = false;
    const int32_t runTime = app::getBGRunTime();
    if (runTime < 1 || mBGRunTimer) return;
    mBGRunTimer = RunLoop::main().scheduleTimer(runTime, false, [this] {
        mBGRunTimer = 0;
        stopBGRun();
    });
    mBGUpdateTimer =
        RunLoop::main().scheduleTimer(static_cast<double>(kBGUpdateInterval), true, [this] { update(); });
}

bool ZEVView::needBGRun() const { return app::getBGRunTime() > 0; }

void ZEVView::stopBGRun() {
    if (!mIsAnimating) {
        if (ZEVAppDelegate* delegate = ZEVAppDelegate::get()) delegate->stopBGTask();
    }
    dropBGTimers();
}

void ZEVView::dropBGTimers() {
    RunLoop::main().invalidate(mBGRunTimer);
    RunLoop::main().invalidate(mBGUpdateTimer);
    mBGRunTimer = 0;
    mBGUpdateTimer = 0;
}
