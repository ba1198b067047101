#pragma once

#include <cstdint>

// The engine's clock: monotonic ticks for durations, the wall clock in seconds since 1970 and calendar records.
// Everything in the engine that reads or waits for time goes through here, so test builds can drive it.
namespace zev_time {

struct TimeDate {
    int32_t year;    // full year
    int32_t month;   // 1 to 12
    int32_t yday;    // 1 to 366
    int32_t mday;    // 1 to 31
    int32_t wday;    // 1 (Sunday) to 7
    int32_t hour;    // 0 to 23
    int32_t minute;  // 0 to 59
    int32_t second;  // 0 to 60
};

// Create / destroy the time lock.
void init();
void shutdown();

// Ticks of the monotonic clock (nanoseconds here).
uint64_t getTicks();
// Waits the given milliseconds (not at all unless above 0). While the clock is driven the wait returns at once
// and moves the driven clock by its length instead.
void sleepMs(double ms);
// Milliseconds from start to end (negative when end is earlier).
double getTicksDiffMs(uint64_t start, uint64_t end);
// Milliseconds from start to now; stores now when asked.
double getElapsedMs(uint64_t start, uint64_t* now = nullptr);

int64_t getSecondsSince1970();
// Now minus start in seconds; stores now when asked.
int32_t getElapsedSeconds(uint32_t start, uint32_t* now = nullptr);
// b minus a.
int32_t getSecondsDiff(uint32_t a, uint32_t b);

// Now in local time.
TimeDate getTimeDate();
void convertUtcSecondsToTimeDate(int64_t seconds, TimeDate& timeDate);
// Seconds since 1970 of a calendar record read as local time or as UTC; -1 when it cannot be represented.
int64_t convertTimeDateToSeconds(const TimeDate& timeDate, bool utc);

}  // namespace zev_time

#ifdef ZEV_TEST_HOOKS
namespace zev_time::testing {
// Test builds only: while driven, the monotonic ticks and the wall clock move only by advance().
void setDriven(bool driven);   // driving starts at the current real time
bool isDriven();
void advanceMs(double ms);     // moves both the ticks and the wall clock
void setSecondsSince1970(int64_t seconds);  // sets the driven wall clock
}
#endif
