/*
 * Lets the scripts read a broken-down time through getter methods and obtain one from the clock or
 * from a count of seconds. The getters return the fields exactly as zev_time stored them, with no
 * offset added to month or weekday.
 */
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"

namespace {

using zev_time::TimeDate;

int32_t getYear(TimeDate* t) { return t->year; }
int32_t getMonth(TimeDate* t) { return t->month; }
int32_t getYDay(TimeDate* t) { return t->yday; }
int32_t getMDay(TimeDate* t) { return t->mday; }
int32_t getWDay(TimeDate* t) { return t->wday; }
int32_t getHour(TimeDate* t) { return t->hour; }
int32_t getMinute(TimeDate* t) { return t->minute; }
int32_t getSecond(TimeDate* t) { return t->second; }

TimeDate convertUtcSecondsToTimeDate(uint32_t seconds) {
    // Turns the engine's output parameter into a return value. The braces zero the fields first,
    // so a field the conversion leaves alone reads 0; the unsigned argument cannot express times
    // before second 0.
    TimeDate timeDate{};
    zev_time::convertUtcSecondsToTimeDate(seconds, timeDate);
    return timeDate;
}

}  // namespace

namespace engine_export {

void exportTime() {
    luaExportClass<TimeDate>({
        {"getYear", luaMethod<&getYear>},
        {"getMonth", luaMethod<&getMonth>},
        {"getYDay", luaMethod<&getYDay>},
        {"getMDay", luaMethod<&getMDay>},
        {"getWDay", luaMethod<&getWDay>},
        {"getHour", luaMethod<&getHour>},
        {"getMinute", luaMethod<&getMinute>},
        {"getSecond", luaMethod<&getSecond>},
    });
    luaExportFunctions({
        {"zev_time_getSecondsSince1970", luaFunction<&zev_time::getSecondsSince1970>},
        {"zev_time_getTimeDate", luaFunction<&zev_time::getTimeDate>},
        {"zev_time_convertUtcSecondsToTimeDate", luaFunction<&convertUtcSecondsToTimeDate>},
    });
}

}  // namespace engine_export
