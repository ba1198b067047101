/*
 * Routes logging, ticks, sleeping and wall-clock time to functions that the hosting program can
 * replace. Four atomic pointers hold the current functions and start out with the system defaults,
 * so calls work before install. The public functions load a pointer and call through it, and log
 * formats its message first.
 */
#include "frameworks/Foundation/FrameworkHost.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace framework_host {

namespace {

void defaultLog(int32_t level, const char* file, const char* function, int32_t line, const char* message) {
    std::fprintf(stderr, "[%d] %s:%d %s(): %s", level, file ? file : "", line, function ? function : "",
                 message ? message : "");
}

uint64_t defaultTicks() {
    // The steady clock never runs backwards, which callers measuring intervals rely on; its
    // starting point is unspecified.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void defaultSleepMs(double ms) {
    if (ms > 0.0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

int64_t defaultSecondsSince1970() { return static_cast<int64_t>(std::time(nullptr)); }

std::atomic<decltype(Host::log)> gLog{defaultLog};
std::atomic<decltype(Host::getTicks)> gGetTicks{defaultTicks};
std::atomic<decltype(Host::sleepMs)> gSleepMs{defaultSleepMs};
std::atomic<decltype(Host::getSecondsSince1970)> gGetSecondsSince1970{defaultSecondsSince1970};

}  // namespace

void install(const Host& host) {
    // A null member selects the default, so a stored pointer is never null and callers need no
    // check. The four are swapped one by one, not as a group.
    gLog.store(host.log ? host.log : defaultLog);
    gGetTicks.store(host.getTicks ? host.getTicks : defaultTicks);
    gSleepMs.store(host.sleepMs ? host.sleepMs : defaultSleepMs);
    gGetSecondsSince1970.store(host.getSecondsSince1970 ? host.getSecondsSince1970 : defaultSecondsSince1970);
}

// Host{} has all members null, which install turns into the defaults.
void remove() { install(Host{}); }

void log(int32_t level, const char* file, const char* function, int32_t line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass consumes its argument list, so it gets a copy and args stays usable for
    // the real pass.
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // For "%d" with 42 the measured size is 2; the second pass is given 3 bytes, the last for the
    // terminator. A formatting error gives a negative size and an empty message.
    std::string message(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
    gLog.load()(level, file, function, line, message.c_str());
}

uint64_t getTicks() { return gGetTicks.load()(); }

void sleepMs(double ms) { gSleepMs.load()(ms); }

int64_t getSecondsSince1970() { return gGetSecondsSince1970.load()(); }

}  // namespace framework_host
