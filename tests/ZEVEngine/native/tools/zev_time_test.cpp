/*
 * Tests the time module in two modes: on the real clocks, and driven, where time moves only when a
 * test advances it or sleeps. Calendar conversions are checked against a small table of known
 * dates that the driven wall clock tests use again. The fixture starts the module before each test
 * and shuts it down after. The process time zone is shared state, so it is saved first and put
 * back last. A DrivenClock object switches driving on for its lifetime, and real time returns when
 * it goes out of scope.
 */
#include "ZEVEngine/native/tools/zev_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "tests/support/driven_clock.h"

namespace {

// Compares all eight fields, so a wrong weekday or day of the year fails a test even when date and
// time are right.
bool operator==(const zev_time::TimeDate& a, const zev_time::TimeDate& b) {
    return a.year == b.year && a.month == b.month && a.yday == b.yday && a.mday == b.mday && a.wday == b.wday &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// Copies the value, since a later setenv may invalidate the pointer from getenv. An unset variable
// gives nullopt, which keeps it apart from one set to an empty string.
std::optional<std::string> currentTz() {
    const char* tz = std::getenv("TZ");
    return tz ? std::optional<std::string>(tz) : std::nullopt;
}

void setTz(const std::optional<std::string>& tz) {
    if (tz)
        setenv("TZ", tz->c_str(), 1);
    else
        unsetenv("TZ");
    // localtime_r need not read TZ again by itself, so the C library's zone data is refreshed
    // here.
    tzset();
}

// Runs each test with the time module up and restores the process time zone afterwards.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything else, so that TearDown can restore the zone whatever the test
        // sets.
        mSavedTz = currentTz();
        zev_time::init();
    }
    void TearDown() override {
        zev_time::shutdown();
        setTz(mSavedTz);
    }
    std::optional<std::string> mSavedTz;
};

// The fields of utc run year, month, day of the year, day of the month, weekday, hour, minute,
// second. Weekdays count from Sunday as 1 to Saturday as 7, and day and month counts start at 1:
// {2016, 12, 366, 31, 7, 23, 59, 59} is Saturday, 31 December 2016, the 366th day, one second
// before midnight.
struct KnownDate {
    int64_t seconds;
    zev_time::TimeDate utc;
};

// 2017-01-01 was a Sunday, 2017-01-07 a Saturday, 2016 a leap year.
const KnownDate kKnownDates[] = {
    {1483228800, {2017, 1, 1, 1, 1, 0, 0, 0}},
    {1483795199, {2017, 1, 7, 7, 7, 13, 19, 59}},
    {1483228799, {2016, 12, 366, 31, 7, 23, 59, 59}},
    {951782400, {2000, 2, 60, 29, 3, 0, 0, 0}},
    {0, {1970, 1, 1, 1, 5, 0, 0, 0}},
};

TEST_F(TimeTest, UtcConversionsBothWays) {
    for (const auto& date : kKnownDates) {
        zev_time::TimeDate td{};
        zev_time::convertUtcSecondsToTimeDate(date.seconds, td);
        EXPECT_TRUE(td == date.utc) << date.seconds;
        EXPECT_EQ(zev_time::convertTimeDateToSeconds(td, true), date.seconds);
    }
}

TEST_F(TimeTest, UtcConversionLeavesTheProcessTimeZoneAlone) {
    // Runs once with TZ set and once with it unset, because a conversion that switched TZ for a
    // moment would have to restore both cases.
    for (const std::optional<std::string>& tz : {std::optional<std::string>("JST-9"), std::optional<std::string>()}) {
        setTz(tz);
        const std::time_t probe = 1483228800;
        std::tm before{};
        // The variable alone does not show the zone in effect, so the hour and UTC offset the C
        // library works out are compared as well.
        localtime_r(&probe, &before);
        EXPECT_EQ(zev_time::convertTimeDateToSeconds(kKnownDates[0].utc, true), kKnownDates[0].seconds);
        EXPECT_EQ(currentTz(), tz);
        std::tm after{};
        localtime_r(&probe, &after);
        EXPECT_EQ(after.tm_hour, before.tm_hour);
        EXPECT_EQ(after.tm_gmtoff, before.tm_gmtoff);
    }
}

TEST_F(TimeTest, LocalConversionFollowsTheTimeZone) {
    setTz("JST-9");  // UTC+9, no daylight saving
    // 09:00 in a zone nine hours ahead is 00:00 UTC, the first entry of the known dates.
    const zev_time::TimeDate newYearTokyo{2017, 1, 1, 1, 1, 9, 0, 0};
    EXPECT_EQ(zev_time::convertTimeDateToSeconds(newYearTokyo, false), 1483228800);

    // Daylight saving is worked out from the date: 12:00 in July in New York is 16:00 UTC.
    setTz("EST5EDT,M3.2.0,M11.1.0");
    // Day of the year and weekday are left 0, so the result has to come from month and day of the
    // month. July is daylight time, four hours behind UTC; with the standard five hours the result
    // would be 3600 too large.
    const zev_time::TimeDate julyNoon{2017, 7, 0, 1, 0, 12, 0, 0};
    EXPECT_EQ(zev_time::convertTimeDateToSeconds(julyNoon, false), 1498924800);
}

TEST_F(TimeTest, NowAgreesAcrossClockAndCalendar) {
    setTz("UTC0");
    bool matched = false;
    // The two readings are separate calls and a second may tick over between them. Three tries in
    // a row are very unlikely to hit that.
    for (int attempt = 0; attempt < 3 && !matched; ++attempt) {
        const int64_t seconds = zev_time::getSecondsSince1970();
        const zev_time::TimeDate now = zev_time::getTimeDate();
        zev_time::TimeDate expected{};
        zev_time::convertUtcSecondsToTimeDate(seconds, expected);
        matched = now == expected;  // may differ only when a second boundary falls in between
    }
    EXPECT_TRUE(matched);
    EXPECT_NEAR(static_cast<double>(zev_time::getSecondsSince1970()), static_cast<double>(std::time(nullptr)), 1.0);
}

TEST_F(TimeTest, TicksAndDifferences) {
    EXPECT_EQ(zev_time::getTicksDiffMs(12345, 12345), 0.0);
    // Ticks are nanoseconds: 2500000 of them make 2.5 ms. Swapping the arguments must give a
    // negative value although ticks are unsigned.
    EXPECT_EQ(zev_time::getTicksDiffMs(0, 2500000), 2.5);
    EXPECT_EQ(zev_time::getTicksDiffMs(2500000, 0), -2.5);

    const uint64_t start = zev_time::getTicks();
    uint64_t now = 0;
    const double elapsed = zev_time::getElapsedMs(start, &now);
    EXPECT_GE(now, start);
    EXPECT_GE(elapsed, 0.0);
    EXPECT_GE(zev_time::getTicks(), now);

    EXPECT_EQ(zev_time::getSecondsDiff(100, 40), -60);
    EXPECT_EQ(zev_time::getSecondsDiff(40, 100), 60);
    uint32_t nowSeconds = 0;
    // Ten seconds back in 32 bits. The result may be 11 if a second boundary passes before the
    // next reading.
    const uint32_t tenAgo = static_cast<uint32_t>(zev_time::getSecondsSince1970()) - 10;
    const int32_t passed = zev_time::getElapsedSeconds(tenAgo, &nowSeconds);
    EXPECT_GE(passed, 10);
    EXPECT_LE(passed, 11);
    EXPECT_EQ(static_cast<int32_t>(nowSeconds - tenAgo), passed);
}

// Spins (no sleep) until the real monotonic clock moved by the given time.
void letRealTimePass(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST_F(TimeTest, DrivenClockStartsAtTheRealTimeAndMovesOnlyWhenAdvanced) {
    // Both real clocks are read before driving starts, so the driven start can be compared with
    // them.
    const uint64_t realBefore = zev_time::getTicks();
    const int64_t wallBefore = std::time(nullptr);
    support::DrivenClock clock;
    EXPECT_TRUE(zev_time::testing::isDriven());
    const uint64_t start = zev_time::getTicks();
    const int64_t startSeconds = zev_time::getSecondsSince1970();
    EXPECT_GE(start, realBefore);
    EXPECT_NEAR(static_cast<double>(startSeconds), static_cast<double>(wallBefore), 1.0);

    letRealTimePass(std::chrono::milliseconds(3));
    EXPECT_EQ(zev_time::getTicks(), start);
    EXPECT_EQ(zev_time::getElapsedMs(start), 0.0);

    clock.advanceMs(1.5);
    uint64_t now = 0;
    EXPECT_EQ(zev_time::getElapsedMs(start, &now), 1.5);
    // 1.5 ms are 1500000 ticks, matched exactly because no real time leaks in.
    EXPECT_EQ(now, start + 1500000u);
    zev_time::testing::setDriven(true);  // already driven: nothing restarts
    EXPECT_EQ(zev_time::getTicks(), now);

    // Sleeping returns at once and moves the clock by its length; nothing to wait gives no move.
    zev_time::sleepMs(200.0);
    // None of these lengths may move the clock, so the total checked next is still exactly the 200
    // ms slept before.
    for (double none : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) zev_time::sleepMs(none);
    EXPECT_EQ(zev_time::getElapsedMs(now), 200.0);
}

TEST_F(TimeTest, DrivenWallClockAndCalendarFollowTheTicks) {
    setTz("UTC0");
    support::DrivenClock clock;
    zev_time::testing::setSecondsSince1970(kKnownDates[0].seconds);  // Sunday 2017-01-01 00:00:00
    EXPECT_EQ(zev_time::getSecondsSince1970(), kKnownDates[0].seconds);
    EXPECT_TRUE(zev_time::getTimeDate() == kKnownDates[0].utc);

    const uint64_t start = zev_time::getTicks();
    // 999.5 ms is not yet a full second. The next 0.5 ms completes it, which works only if the
    // remainder is kept between advances.
    clock.advanceMs(999.5);
    EXPECT_EQ(zev_time::getSecondsSince1970(), kKnownDates[0].seconds) << "parts of a second add up";
    clock.advanceMs(0.5);
    EXPECT_EQ(zev_time::getSecondsSince1970(), kKnownDates[0].seconds + 1);
    EXPECT_EQ(zev_time::getTicksDiffMs(start, zev_time::getTicks()), 1000.0);

    uint32_t nowSeconds = 0;
    // 6 days, 13 hours, 19 minutes and 58 seconds are 566398 s. With the second already advanced
    // that makes 566399, the distance between the first two known dates.
    clock.advanceMs(((6 * 24 + 13) * 3600 + 19 * 60 + 58) * 1000.0);
    EXPECT_EQ(zev_time::getElapsedSeconds(static_cast<uint32_t>(kKnownDates[0].seconds), &nowSeconds),
              kKnownDates[1].seconds - kKnownDates[0].seconds);
    EXPECT_EQ(static_cast<int64_t>(nowSeconds), kKnownDates[1].seconds);
    EXPECT_TRUE(zev_time::getTimeDate() == kKnownDates[1].utc);  // Saturday 2017-01-07 13:19:59

    zev_time::testing::setSecondsSince1970(0);  // the wall clock may be set back; the ticks stay
    EXPECT_TRUE(zev_time::getTimeDate() == kKnownDates[4].utc);
    EXPECT_GT(zev_time::getTicks(), start);
}

TEST_F(TimeTest, TicksNeverRunBackWhenDrivingEnds) {
    uint64_t drivenEnd = 0;
    {
        support::DrivenClock clock;
        // Puts the driven ticks a minute ahead of real time, so simply returning to the real
        // counter would make them jump back.
        clock.advanceMs(60000.0);
        drivenEnd = zev_time::getTicks();
    }
    EXPECT_FALSE(zev_time::testing::isDriven());
    const uint64_t after = zev_time::getTicks();
    EXPECT_GE(after, drivenEnd);
    EXPECT_NEAR(static_cast<double>(zev_time::getSecondsSince1970()), static_cast<double>(std::time(nullptr)), 1.0)
        << "the wall clock is real again";
    letRealTimePass(std::chrono::milliseconds(2));
    EXPECT_GE(zev_time::getElapsedMs(after), 2.0) << "and the ticks move with the real time";
}

TEST_F(TimeTest, BadClockDrivingIsLoggedAndChangesNothing) {
    ::testing::internal::CaptureStdout();
    // No DrivenClock exists yet, so both calls have to be refused with a log line and leave real
    // time as it is.
    zev_time::testing::advanceMs(10.0);
    zev_time::testing::setSecondsSince1970(12345);
    const std::string undriven = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(undriven.find("zev_time: the clock is not driven, nothing advanced"), std::string::npos);
    EXPECT_NE(undriven.find("zev_time: the clock is not driven, wall clock not set"), std::string::npos);
    EXPECT_NEAR(static_cast<double>(zev_time::getSecondsSince1970()), static_cast<double>(std::time(nullptr)), 1.0);

    support::DrivenClock clock;
    const uint64_t start = zev_time::getTicks();
    const int64_t startSeconds = zev_time::getSecondsSince1970();
    // Negative, not a number, infinite and far too large: each is logged and refused. Start values
    // are compared after the loop, so even a small move by one of them would show.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e13}) {
        ::testing::internal::CaptureStdout();
        clock.advanceMs(bad);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("zev_time: cannot advance the clock by"),
                  std::string::npos)
            << bad;
    }
    EXPECT_EQ(zev_time::getTicks(), start);
    EXPECT_EQ(zev_time::getSecondsSince1970(), startSeconds);
}

TEST_F(TimeTest, RealSleepWaitsItsLength) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t startTicks = zev_time::getTicks();
    // An infinite length counts as nothing to wait, as in driven mode; otherwise the test would
    // hang. The five second limit leaves room for a slow machine.
    for (double none : {-1e9, 0.0, std::nan(""), std::numeric_limits<double>::infinity()}) zev_time::sleepMs(none);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "nothing to wait returns at once";
    zev_time::sleepMs(2.0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
    EXPECT_GE(zev_time::getElapsedMs(startTicks), 2.0);
}

}  // namespace
