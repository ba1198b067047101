#pragma once

// Bounded waits of the test rigs: a step (an engine frame, a peer's loop, a pause) runs again and again until a
// condition holds or a time limit passes.

#include <chrono>
#include <thread>

#include "ZEVEngine/native/core/Vary.h"

namespace support {

inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(15);

// Runs step until done answers true; false when the limit passes first.
template <typename Done, typename Step>
bool stepUntil(Done&& done, std::chrono::milliseconds limit, Step&& step) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
    }
    return true;
}

// Asks done every millisecond, running nothing in between.
template <typename Done>
bool pollUntil(Done&& done, std::chrono::milliseconds limit = kWaitLimit) {
    return stepUntil(done, limit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

// Frames of 0.02 s through update (the update queues unless told otherwise), a millisecond apart.
template <typename Done>
bool pumpUntil(Done&& done, std::chrono::milliseconds limit = kWaitLimit, void (*update)(float) = &vary::update) {
    return stepUntil(done, limit, [update] {
        update(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

// Frames for a while whatever happens.
inline void pumpFor(std::chrono::milliseconds time, void (*update)(float) = &vary::update) {
    pumpUntil([] { return false; }, time, update);
}

// A frame of the update queues as long as the real time since the last one (at most 0.05 s), once at least
// 0.01 s went by; for steps that spend their own time between frames.
class RealTimeFrames {
public:
    void operator()() {
        const float elapsed = std::chrono::duration<float>(Clock::now() - mLastFrame).count();
        if (elapsed < 0.01f) return;
        mLastFrame = Clock::now();
        vary::update(elapsed < 0.05f ? elapsed : 0.05f);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point mLastFrame = Clock::now();
};

}  // namespace support
