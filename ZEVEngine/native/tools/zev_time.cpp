/*
 * Supplies monotonic ticks in nanoseconds, waits, wall clock seconds and conversions between
 * seconds and calendar records. The calendar conversions run under one lock that init creates, so
 * init comes before them and shutdown after them; ticks and sleeps do without it. In builds with
 * ZEV_TEST_HOOKS, readings and sleeps first ask a driven clock with its own mutex, and only while
 * it is not driven do they use the system's clock.
 */
#include "ZEVEngine/native/tools/zev_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "ZEVEngine/native/core/task.h"

#ifdef ZEV_TEST_HOOKS
#include <mutex>

#include "ZEVEngine/native/core/zev_log.h"
#endif

namespace {

CriticalSection* gTimeLock = nullptr;

constexpr double kNanosecondsPerMs = 1000000.0;
constexpr int64_t kNanosecondsPerSecond = 1000000000;
// About 31 years: longer waits or steps would overflow the nanosecond counts.
constexpr double kMaxStepMs = 1e12;

uint64_t realTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * uint64_t(kNanosecondsPerSecond) + uint64_t(now.tv_nsec);
}

#ifdef ZEV_TEST_HOOKS
// The test builds' driven clock; its own lock, as tests drive it before and after the engine runs.
struct DrivenClock {
    std::mutex mutex;
    bool driven = false;
    uint64_t ticks = 0;
    int64_t wallSeconds = 0;
    int64_t wallNanoseconds = 0;  // 0 to 999,999,999
    // Added to the real ticks once driving ends, so that the ticks never run back.
    uint64_t tickOffset = 0;

    // Takes a count of zero or more and carries whole seconds over, so wallNanoseconds stays below
    // one second: 900,000,000 plus a step of 300,000,000 raises wallSeconds by 1 and leaves
    // 200,000,000.
    void advance(int64_t nanoseconds) {
        ticks += uint64_t(nanoseconds);
        wallNanoseconds += nanoseconds;
        wallSeconds += wallNanoseconds / kNanosecondsPerSecond;
        wallNanoseconds %= kNanosecondsPerSecond;
    }
};

DrivenClock gDrivenClock;
#endif

std::time_t currentWallSeconds() {
#ifdef ZEV_TEST_HOOKS
    std::lock_guard<std::mutex> lock(gDrivenClock.mutex);
    if (gDrivenClock.driven) return static_cast<std::time_t>(gDrivenClock.wallSeconds);
#endif
    return std::time(nullptr);
}

#ifdef ZEV_TEST_HOOKS
// Moves the driven clock; false when it is not driven.
bool advanceDriven(double ms) {
    std::lock_guard<std::mutex> lock(gDrivenClock.mutex);
    if (!gDrivenClock.driven) return false;
    // The callers keep ms at or below kMaxStepMs, so the product is at most 1e18 and fits the
    // 64-bit result of llround.
    gDrivenClock.advance(std::llround(ms * kNanosecondsPerMs));
    return true;
}
#endif

zev_time::TimeDate toTimeDate(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_yday + 1, tm.tm_mday,
            tm.tm_wday + 1,    tm.tm_hour,    tm.tm_min,      tm.tm_sec};
}

// tm counts years from 1900 and months and weekdays from 0. The day of the year is not passed on,
// because mktime and timegm work from year, month and day.
std::tm toTm(const zev_time::TimeDate& timeDate) {
    std::tm tm{};
    tm.tm_year = timeDate.year - 1900;
    tm.tm_mon = timeDate.month - 1;
    tm.tm_mday = timeDate.mday;
    tm.tm_wday = timeDate.wday - 1;
    tm.tm_hour = timeDate.hour;
    tm.tm_min = timeDate.minute;
    tm.tm_sec = timeDate.second;
    // A negative value makes mktime work out for itself whether daylight saving time applies.
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

namespace zev_time {

void init() { gTimeLock = createCriticalSection(); }

void shutdown() {
    destroyCriticalSection(gTimeLock);
    gTimeLock = nullptr;
}

uint64_t getTicks() {
#ifdef ZEV_TEST_HOOKS
    std::lock_guard<std::mutex> lock(gDrivenClock.mutex);
    return gDrivenClock.driven ? gDrivenClock.ticks : realTicks() + gDrivenClock.tickOffset;
#else
    return realTicks();
#endif
}

void sleepMs(double ms) {
    // The negated comparison also turns away NaN, which fails every ordered comparison.
    if (!(ms > 0.0) || !std::isfinite(ms)) return;
    ms = std::min(ms, kMaxStepMs);
#ifdef ZEV_TEST_HOOKS
    if (advanceDriven(ms)) return;
#endif
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double getTicksDiffMs(uint64_t start, uint64_t end) {
    // The difference is taken unsigned and then read as signed, so an earlier end comes out
    // negative: start 5,000,000 and end 2,000,000 give -3.0.
    return static_cast<double>(static_cast<int64_t>(end - start)) / kNanosecondsPerMs;
}

double getElapsedMs(uint64_t start, uint64_t* now) {
    const uint64_t ticks = getTicks();
    if (now) *now = ticks;
    return getTicksDiffMs(start, ticks);
}

int64_t getSecondsSince1970() {
    const std::time_t now = currentWallSeconds();
    CriticalSectionLock lock(gTimeLock);
    std::tm local{};
    if (!localtime_r(&now, &local)) return now;
    return std::mktime(&local);
}

int32_t getElapsedSeconds(uint32_t start, uint32_t* now) {
    const uint32_t seconds = static_cast<uint32_t>(getSecondsSince1970());
    if (now) *now = seconds;
    return getSecondsDiff(start, seconds);
}

// Unsigned subtraction wraps, so the result holds across the 32-bit limit: a = 4294967290 and b =
// 4 give 10.
int32_t getSecondsDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }

TimeDate getTimeDate() {
    const std::time_t now = currentWallSeconds();
    CriticalSectionLock lock(gTimeLock);
    std::tm local{};
    localtime_r(&now, &local);
    return toTimeDate(local);
}

void convertUtcSecondsToTimeDate(int64_t seconds, TimeDate& timeDate) {
    CriticalSectionLock lock(gTimeLock);
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    timeDate = toTimeDate(utc);
}

int64_t convertTimeDateToSeconds(const TimeDate& timeDate, bool utc) {
    // Both library calls write normalized fields into the record they get, here a local copy. Days
    // beyond the month carry over: month 1 with mday 32 is read as 1 February.
    std::tm tm = toTm(timeDate);
    CriticalSectionLock lock(gTimeLock);
    // timegm reads the record as UTC without touching the process time zone.
    return utc ? timegm(&tm) : std::mktime(&tm);
}

}  // namespace zev_time

#ifdef ZEV_TEST_HOOKS
namespace zev_time::testing {

void setDriven(bool driven) {
    std::lock_guard<std::mutex> lock(gDrivenClock.mutex);
    if (driven == gDrivenClock.driven) return;
    const uint64_t real = realTicks();
    if (driven) {
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        gDrivenClock.ticks = real + gDrivenClock.tickOffset;
        gDrivenClock.wallSeconds = wall.tv_sec;
        gDrivenClock.wallNanoseconds = wall.tv_nsec;
    } else if (gDrivenClock.ticks > real + gDrivenClock.tickOffset) {
        // Driven to 600 and ended at real tick 150, the offset becomes 450 and getTicks goes on
        // from 600. If the real ticks are already ahead, the offset stays as it was.
        gDrivenClock.tickOffset = gDrivenClock.ticks - real;
    }
    gDrivenClock.driven = driven;
}

bool isDriven() {
    std::lock_guard<std::mutex> lock(gDrivenClock.mutex);
    return gDrivenClock.driven;
}

void advanceMs(double ms) {
    if (!(ms >= 0.0 && ms <= kMaxStepMs)) {
        ZEV_LOG_ERROR("zev_time: cannot advance the clock by %f ms\n", ms);
        return;
    }
    if (!advanceDriven(ms)) ZEV_LOG_ERROR("zev_time: the clock is not driven, nothing advanced\n");
}

void setSecondsSince1970(int64_t seconds) {
    std::unique_lock<std::mutex> lock(gDrivenClock.mutex);
    if (!gDrivenClock.driven) {
        // Logging happens after the unlock, because the mutex is not recursive and would block a
        // clock reading made on the same thread.
        lock.unlock();
        ZEV_LOG_ERROR("zev_time: the clock is not driven, wall clock not set\n");
        return;
    }
    gDrivenClock.wallSeconds = seconds;
    gDrivenClock.wallNanoseconds = 0;
}

}  // namespace zev_time::testing
#endif
