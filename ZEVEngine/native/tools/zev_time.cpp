#include "ZEVEngine/native/tools/zev_time.h"

#include <ctime>

#include "ZEVEngine/native/core/task.h"

namespace {

CriticalSection* gTimeLock = nullptr;

constexpr double kNanosecondsPerMs = 1000000.0;

zev_time::TimeDate toTimeDate(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_yday + 1, tm.tm_mday,
            tm.tm_wday + 1,    tm.tm_hour,    tm.tm_min,      tm.tm_sec};
}

std::tm toTm(const zev_time::TimeDate& timeDate) {
    std::tm tm{};
    tm.tm_year = timeDate.year - 1900;
    tm.tm_mon = timeDate.month - 1;
    tm.tm_mday = timeDate.mday;
    tm.tm_wday = timeDate.wday - 1;
    tm.tm_hour = timeDate.hour;
    tm.tm_min = timeDate.minute;
    tm.tm_sec = timeDate.second;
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
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

double getTicksDiffMs(uint64_t start, uint64_t end) {
    return static_cast<double>(static_cast<int64_t>(end - start)) / kNanosecondsPerMs;
}

double getElapsedMs(uint64_t start, uint64_t* now) {
    const uint64_t ticks = getTicks();
    if (now) *now = ticks;
    return getTicksDiffMs(start, ticks);
}

int64_t getSecondsSince1970() {
    CriticalSectionLock lock(gTimeLock);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return now;
    return std::mktime(&local);
}

int32_t getElapsedSeconds(uint32_t start, uint32_t* now) {
    const uint32_t seconds = static_cast<uint32_t>(getSecondsSince1970());
    if (now) *now = seconds;
    return getSecondsDiff(start, seconds);
}

int32_t getSecondsDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }

TimeDate getTimeDate() {
    CriticalSectionLock lock(gTimeLock);
    std::time_t now = std::time(nullptr);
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
    std::tm tm = toTm(timeDate);
    CriticalSectionLock lock(gTimeLock);
    // timegm reads the record as UTC without touching the process time zone.
    return utc ? timegm(&tm) : std::mktime(&tm);
}

}  // namespace zev_time
