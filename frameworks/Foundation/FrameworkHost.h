#pragma once

#include <cstdint>

// What the stand-ins need of the program that hosts them: a log and a clock. The program fills it at start-up;
// until then log lines go to standard error and time is the system's.
namespace framework_host {

// The levels the stand-ins report at (the engine log's numbers).
enum LogLevel : int32_t {
    llError = 1,
    llWarning = 2,
    llInfo = 3,
};

struct Host {
    // One finished message with the place that reports it.
    void (*log)(int32_t level, const char* file, const char* function, int32_t line, const char* message);
    // Ticks of a monotonic clock, in nanoseconds.
    uint64_t (*getTicks)();
    // Waits the given milliseconds.
    void (*sleepMs)(double ms);
    // The wall clock in seconds since 1970.
    int64_t (*getSecondsSince1970)();
};

// Installs the host; a null member stands for the default. Any thread.
void install(const Host& host);
// The defaults again.
void remove();

void log(int32_t level, const char* file, const char* function, int32_t line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
uint64_t getTicks();
void sleepMs(double ms);
int64_t getSecondsSince1970();

}  // namespace framework_host

// Logs with the caller's file, function and line.
#define FW_LOG(level, ...) framework_host::log((level), __FILE__, __func__, __LINE__, __VA_ARGS__)
#define FW_LOG_ERROR(...) FW_LOG(framework_host::llError, __VA_ARGS__)
#define FW_LOG_WARNING(...) FW_LOG(framework_host::llWarning, __VA_ARGS__)
#define FW_LOG_INFO(...) FW_LOG(framework_host::llInfo, __VA_ARGS__)
