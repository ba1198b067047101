#include "ZEVEngine/ios/app/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ZEVEngine/native/app/app.h"

namespace {

using Seconds = std::chrono::duration<double>;

}  // namespace

double SteadyFrameClock::now() {
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyFrameClock::sleepUntil(double time) {
    const std::chrono::steady_clock::time_point deadline(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(time)));
    std::this_thread::sleep_until(deadline);
}

FramePacer::FramePacer(FrameClock& clock, double frameInterval, FrameTarget* target)
    : mClock(clock), mFrameInterval(frameInterval), mLastUpdate(clock.now()), mTarget(target) {}

int64_t FramePacer::run(const FrameLimits& limits, const std::atomic<bool>& stop) {
    const double start = mClock.now();
    double nextFrame = start;
    int64_t frames = 0;
    while (!stop.load()) {
        if (limits.maxFrames > 0 && frames >= limits.maxFrames) break;
        const double now = mClock.now();
        if (limits.maxSeconds > 0.0 && now - start >= limits.maxSeconds) break;

        // profiler::beginFrame() and profiler::endFrame() enclose the frame once the profiler lands.
        if (mTarget) mTarget->startFrame();
        app::update(static_cast<float>(now - mLastUpdate));
        mLastUpdate = now;
        app::draw();
        if (mTarget) mTarget->finishFrame();
        ++frames;

        nextFrame = std::max(nextFrame + mFrameInterval, mClock.now());
        mClock.sleepUntil(nextFrame);
    }
    return frames;
}
