#include "ZEVEngine/native/lua/luaZevRepeats.h"

#include <cstring>
#include <deque>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"

namespace {

// Failures kept for comparison: a page with a few failing functions is still recognised each frame.
constexpr size_t kKeptFailures = 8;

struct Failure {
    std::string key;
    std::string message;  // the message's first line, for the count's log line
    int repeats = 0;
    int logged = 0;  // repeats already in the log
};

std::deque<Failure>& failures() {
    static std::deque<Failure> kept;
    return kept;
}

std::string messageOf(const char* text) {
    const char* traceback = std::strstr(text, "\nstack traceback:");
    return std::string(text, traceback ? static_cast<size_t>(traceback - text) : std::strlen(text));
}

void logRepeats(Failure& failure) {
    if (failure.repeats == failure.logged) return;
    ZEV_LOG_WARNING("The script error above was repeated %d more times: %s\n", failure.repeats,
                    failure.message.c_str());
    failure.logged = failure.repeats;
}

// 10, 100, 1000, ...
bool isPowerOfTen(int n) {
    if (n < 10) return false;
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

}  // namespace

bool isNewLuaFailure(const char* caller, const char* function, const char* text) {
    std::string message = messageOf(text);
    const std::string key = std::string(caller) + '|' + (function ? function : "") + '|' + message;
    for (Failure& failure : failures()) {
        if (failure.key != key) continue;
        if (isPowerOfTen(++failure.repeats)) logRepeats(failure);
        return false;
    }
    if (failures().size() == kKeptFailures) {
        logRepeats(failures().front());
        failures().pop_front();
    }
    const size_t newline = message.find('\n');
    if (newline != std::string::npos) message.resize(newline);
    failures().push_back({key, std::move(message), 0, 0});
    return true;
}

void flushRepeatedLuaErrors() {
    for (Failure& failure : failures()) logRepeats(failure);
    failures().clear();
}
