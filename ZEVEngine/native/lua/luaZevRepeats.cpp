#include "ZEVEngine/native/lua/luaZevRepeats.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"

namespace {

struct Entry {
    std::string key;
    std::string message;  // the first line, for the count's log line
    int repeats = 0;
    int logged = 0;  // repeats already in the log
};

// 10, 100, 1000, ...
bool isPowerOfTen(int n) {
    if (n < 10) return false;
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The recent entries of one kind; enough are kept that a page with several failing functions, or a script with
// several faulty calls, is still recognised each frame.
class RecentEntries {
public:
    RecentEntries(size_t kept, const char* kind) : mKept(kept), mKind(kind) {}

    bool isNew(const std::string& key, const std::string& message) {
        for (Entry& entry : mEntries) {
            if (entry.key != key) continue;
            if (isPowerOfTen(++entry.repeats)) logRepeats(entry);
            return false;
        }
        if (mEntries.size() == mKept) {
            logRepeats(mEntries.front());
            mEntries.pop_front();
        }
        mEntries.push_back({key, firstLine(message), 0, 0});
        return true;
    }

    void flush() {
        for (Entry& entry : mEntries) logRepeats(entry);
        mEntries.clear();
    }

private:
    void logRepeats(Entry& entry) {
        if (entry.repeats == entry.logged) return;
        ZEV_LOG_WARNING("The script %s above was repeated %d more times: %s\n", mKind, entry.repeats,
                        entry.message.c_str());
        entry.logged = entry.repeats;
    }

    size_t mKept;
    const char* mKind;
    std::deque<Entry> mEntries;
};

RecentEntries& failures() {
    static RecentEntries entries(8, "error");
    return entries;
}

RecentEntries& warnings() {
    static RecentEntries entries(32, "warning");
    return entries;
}

constexpr const char kTracebackStart[] = "\nstack traceback:";

// Where a line number set off by colons (":12:") that starts at the colon at ends: the index of its closing colon,
// or npos.
size_t lineNumberEnd(const std::string& text, size_t colon) {
    size_t end = colon + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end > colon + 1 && end < text.size() && text[end] == ':' ? end : std::string::npos;
}

// The position the library puts before a message ("chunk:line:"), or "" when the first line has none.
std::string positionOf(const std::string& message) {
    const std::string line = firstLine(message);
    for (size_t colon = line.find(':'); colon != std::string::npos; colon = line.find(':', colon + 1)) {
        const size_t end = lineNumberEnd(line, colon);
        if (end != std::string::npos) return line.substr(0, end + 1);
    }
    return std::string();
}

// A traceback without the current lines of its levels (a loop stopped anywhere in its body stays one place).
std::string withoutLines(const std::string& traceback) {
    std::string result;
    result.reserve(traceback.size());
    for (size_t i = 0; i < traceback.size(); ++i) {
        result += traceback[i];
        if (traceback[i] != ':') continue;
        const size_t end = lineNumberEnd(traceback, i);
        if (end != std::string::npos) i = end;
    }
    return result;
}

// A message without its numbers (a count or an address that changes with every failure).
std::string withoutDigits(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) result += c;
    }
    return result;
}

}  // namespace

bool isNewLuaFailure(const char* caller, const char* function, const char* text) {
    const char* traceback = std::strstr(text, kTracebackStart);
    const std::string message(text, traceback ? static_cast<size_t>(traceback - text) : std::strlen(text));
    std::string place = positionOf(message);
    if (place.empty()) place = withoutDigits(firstLine(message)) + (traceback ? withoutLines(traceback) : std::string());
    return failures().isNew(std::string(caller) + '|' + (function ? function : "") + '|' + place, message);
}

bool isNewLuaWarning(const char* text, const char* traceback, int argument) {
    return warnings().isNew(std::string(text) + '|' + std::to_string(argument) + '|' + traceback, text);
}

void flushRepeatedLuaErrors() {
    failures().flush();
    warnings().flush();
}
