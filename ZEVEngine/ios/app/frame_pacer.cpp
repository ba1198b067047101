/*
 * Runs the engine's update and draw in a loop and sleeps between frames on a schedule counted from
 * the start of the run. Stop and the limits are tested only between frames, so a frame once begun
 * is finished.
 */
#include "ZEVEngine/ios/app/frame_pacer.h"

#include <algorithm>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/tools/profiler.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

// The timed sections of every frame: the whole frame, and its drawing.
ProfilerNode& frameNode() {
    static ProfilerNode node("frame");
    return node;
}

ProfilerNode& renderNode() {
    static ProfilerNode node("render");
    return node;
}

}  // namespace

FramePacer::FramePacer(double frameInterval, FrameTarget* target)
    : mFrameIntervalMs(frameInterval * 1000.0), mLastUpdate(zev_time::getTicks()), mTarget(target) {}

int64_t FramePacer::run(const FrameLimits& limits, const std::atomic<bool>& stop) {
    const uint64_t start = zev_time::getTicks();
    double nextFrameMs = 0.0;  // from start
    int64_t frames = 0;
    while (!stop.load()) {
        if (limits.maxFrames > 0 && frames >= limits.maxFrames) break;
        const uint64_t now = zev_time::getTicks();
        if (limits.maxSeconds > 0.0 && zev_time::getTicksDiffMs(start, now) >= limits.maxSeconds * 1000.0) break;

        profiler::beginFrame();
        {
            ProfilerSample frame(frameNode());
            if (mTarget) mTarget->startFrame();
            app::update(static_cast<float>(zev_time::getTicksDiffMs(mLastUpdate, now) / 1000.0));
            // now was read before the update, so the next step also covers this frame's drawing
            // and sleep.
            mLastUpdate = now;
            {
                ProfilerSample render(renderNode());
                app::draw();
            }
            if (mTarget) mTarget->finishFrame();
        }
        profiler::endFrame();
        ++frames;

        const double doneMs = zev_time::getElapsedMs(start);
        // With 16 ms slots, a first frame done at 5 sleeps 11. If the second is done at 40 instead
        // of 32, the schedule moves to 40 and the sleep is 0.
        nextFrameMs = std::max(nextFrameMs + mFrameIntervalMs, doneMs);
        zev_time::sleepMs(nextFrameMs - doneMs);
    }
    return frames;
}
