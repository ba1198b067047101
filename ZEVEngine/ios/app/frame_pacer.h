#pragma once

#include <atomic>
#include <cstdint>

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
    // The first update's time counts from here.
    explicit FramePacer(double frameInterval);

    // Runs frames until stop is set or a limit is reached; answers how many ran.
    int64_t run(const FrameLimits& limits, const std::atomic<bool>& stop);

private:
    double mFrameIntervalMs;
    uint64_t mLastUpdate;
};
