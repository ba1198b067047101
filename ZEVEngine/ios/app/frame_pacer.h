#pragma once

#include <atomic>
#include <cstdint>

// The view a frame draws into: prepared before the frame and presented after it.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual void startFrame() = 0;
    virtual void finishFrame() = 0;
};

// When a run of frames ends; 0 means no limit.
struct FrameLimits {
    int64_t maxFrames = 0;
    double maxSeconds = 0.0;
};

// Drives the engine's frames at a fixed rate on the engine clock: each frame, bracketed by the profiler, updates
// with the seconds since the previous update and draws, timed as the profiler sections "frame" and "render". A
// frame that overruns its slot is followed at once, without a burst of frames to catch up.
class FramePacer {
public:
    // The first update's time counts from here; a frame without a target only updates and draws.
    explicit FramePacer(double frameInterval, FrameTarget* target = nullptr);

    // Runs frames until stop is set or a limit is reached; answers how many ran.
    int64_t run(const FrameLimits& limits, const std::atomic<bool>& stop);

private:
    double mFrameIntervalMs;
    uint64_t mLastUpdate;
    FrameTarget* mTarget;
};
