#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Stand-in for the main run loop: timers and delayed calls on the engine clock (driven in tests), and calls handed
// over from other threads. Timers fire only from runDue on the main thread.
class RunLoop {
public:
    using TimerId = uint64_t;
    using Action = std::function<void()>;

    static RunLoop& main();

    // Fires after the seconds, then every seconds when repeating. A repeating timer that fell behind fires once and
    // goes on from then, without a burst to catch up. Answers the timer's id (never 0).
    TimerId scheduleTimer(double seconds, bool repeats, Action action);
    // Stops a timer; unknown or already fired ids are ignored.
    void invalidate(TimerId id);
    bool isValid(TimerId id) const;

    // Runs the action on the main thread's next turn; with wait the calling thread blocks until it has run.
    void performOnMain(Action action, bool wait);

    // Runs the calls handed over and every due timer, in order of their fire time. Answers the milliseconds until
    // the next timer, or -1 when none is scheduled.
    double runDue();
    // Runs turns until done answers true, sleeping on the engine clock until the next timer, at most maxWaitMs.
    void runUntil(const std::function<bool()>& done, double maxWaitMs);

    // Drops every timer and pending call; threads waiting for a dropped call go on.
    void reset();

private:
    struct Timer {
        uint64_t fireTicks;
        uint64_t intervalTicks;  // 0: one-shot
        Action action;
    };

    void runHandedOver();

    std::map<TimerId, Timer> mTimers;
    TimerId mNextId = 1;
    std::mutex mHandOverLock;
    std::condition_variable mHandOverDone;
    std::vector<Action> mHandedOver;
    uint64_t mHandOverRuns = 0;
};
