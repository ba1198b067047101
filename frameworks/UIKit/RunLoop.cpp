/*
 * Keeps timers and handed-over calls and runs both from runDue, one turn at a time. A turn first
 * drains the calls that other threads queued, then fires the due timers, then works out how long
 * the caller may sleep; runUntil repeats that until its condition holds. The queue and its run
 * counter are shared between threads under mHandOverLock, while the timer map has no lock and
 * belongs to the main thread.
 */
#include "frameworks/UIKit/RunLoop.h"

#include <algorithm>

#include "frameworks/Foundation/FrameworkHost.h"

namespace {

constexpr double kTicksPerMs = 1e6;

// Turns seconds into clock ticks, 1e6 to the millisecond: 0.25 s gives 250,000,000. Negative
// values and NaN become 0, so such a timer is due at once.
uint64_t ticksOf(double seconds) { return static_cast<uint64_t>(std::max(0.0, seconds) * 1000.0 * kTicksPerMs); }

}  // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop::TimerId RunLoop::scheduleTimer(double seconds, bool repeats, Action action) {
    const uint64_t interval = ticksOf(seconds);
    const TimerId id = mNextId++;
    // A repeating timer gets an interval of at least 1 tick, because 0 marks a one-shot timer.
    mTimers[id] = Timer{framework_host::getTicks() + interval, repeats ? std::max<uint64_t>(interval, 1) : 0,
                        std::move(action)};
    return id;
}

void RunLoop::invalidate(TimerId id) { mTimers.erase(id); }

bool RunLoop::isValid(TimerId id) const { return mTimers.count(id) != 0; }

// With wait, this must not be called from the thread that runs runDue: it would sleep here and
// nothing would drain the queue.
void RunLoop::performOnMain(Action action, bool wait) {
    std::unique_lock lock(mHandOverLock);
    mHandedOver.push_back(std::move(action));
    if (!wait) return;
    const uint64_t target = mHandOverRuns + 1;
    mHandOverDone.wait(lock, [&] { return mHandOverRuns >= target && mHandedOver.empty(); });
}

// The queue is swapped out under the lock but run without it, so an action may itself call
// performOnMain without a deadlock; what it queues runs in the next turn.
void RunLoop::runHandedOver() {
    std::vector<Action> actions;
    {
        std::lock_guard lock(mHandOverLock);
        actions.swap(mHandedOver);
    }
    if (actions.empty()) return;
    for (Action& action : actions) action();
    std::lock_guard lock(mHandOverLock);
    ++mHandOverRuns;
    mHandOverDone.notify_all();
}

double RunLoop::runDue() {
    runHandedOver();
    // Read after the handed-over calls, so a timer with no delay that one of them schedules still
    // fires in this turn.
    const uint64_t now = framework_host::getTicks();
    // Only timers due at the start of the turn fire; a timer that a callback schedules waits for the next turn.
    std::vector<std::pair<uint64_t, TimerId>> due;
    for (const auto& [id, timer] : mTimers) {
        if (timer.fireTicks <= now) due.emplace_back(timer.fireTicks, id);
    }
    // Equal fire times fall back to the id, so the timer scheduled first fires first.
    std::sort(due.begin(), due.end());
    for (const auto& [fireTicks, id] : due) {
        auto found = mTimers.find(id);
        if (found == mTimers.end()) continue;  // invalidated by an earlier callback
        // The action is copied because the callback may invalidate its own timer, which destroys
        // the stored function while it runs.
        Action action = found->second.action;
        if (found->second.intervalTicks == 0) mTimers.erase(found);
        action();
        // A repeating timer's next turn is one interval after this one, or at once when the callback overran it.
        found = mTimers.find(id);
        // The fire time differs if the callback ran a nested turn that already moved this timer
        // on. With fire time 100 and interval 50, a callback ending at 130 gives 150, one ending
        // at 400 gives 400.
        if (found != mTimers.end() && found->second.intervalTicks != 0 && found->second.fireTicks == fireTicks) {
            found->second.fireTicks = std::max(fireTicks + found->second.intervalTicks, framework_host::getTicks());
        }
    }
    if (mTimers.empty()) return -1.0;
    uint64_t next = UINT64_MAX;
    for (const auto& entry : mTimers) next = std::min(next, entry.second.fireTicks);
    const uint64_t after = framework_host::getTicks();
    // Compared before subtracting, as the unsigned difference would wrap for an overdue timer.
    // 2,500,000 ticks ahead answers 2.5.
    return next <= after ? 0.0 : static_cast<double>(next - after) / kTicksPerMs;
}

void RunLoop::runUntil(const std::function<bool()>& done, double maxWaitMs) {
    while (!done()) {
        const double untilNext = runDue();
        if (done()) break;
        // performOnMain doesn't interrupt this sleep, so maxWaitMs also bounds how long a
        // handed-over call waits.
        framework_host::sleepMs(untilNext < 0.0 ? maxWaitMs : std::min(untilNext, maxWaitMs));
    }
}

// mNextId goes on counting, so an id from before the reset can't match a later timer.
void RunLoop::reset() {
    mTimers.clear();
    std::lock_guard lock(mHandOverLock);
    mHandedOver.clear();
    // Threads waiting for a dropped call go on without it.
    ++mHandOverRuns;
    mHandOverDone.notify_all();
}
