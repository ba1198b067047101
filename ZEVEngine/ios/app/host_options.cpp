#include "app/host_options.h"

#include <charconv>
#include <cstring>

namespace host {

namespace {

template <typename T>
bool parseNumber(const char* text, T& value) {
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end && value >= 0;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            error = "missing value of " + name;
            return false;
        }
        const char* value = argv[i + 1];
        bool valid = true;
        if (name == "--data") {
            options.dataFolder = value;
        } else if (name == "--documents") {
            options.documentsFolder = value;
        } else if (name == "--caches") {
            options.cachesFolder = value;
        } else if (name == "--frames") {
            valid = parseNumber(value, options.limits.maxFrames);
        } else if (name == "--seconds") {
            valid = parseNumber(value, options.limits.maxSeconds);
        } else if (name == "--fps") {
            valid = parseNumber(value, options.framesPerSecond) && options.framesPerSecond > 0.0;
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!valid) {
            error = "bad value of " + name + ": " + value;
            return false;
        }
    }
    return true;
}

const char* usage() {
    return "usage: zev_client [--data DIR] [--documents DIR] [--caches DIR] [--frames N] [--seconds S] [--fps N]\n"
           "  runs until SIGINT or SIGTERM, or until N frames or S seconds have run (0: no limit)\n";
}

}  // namespace host
