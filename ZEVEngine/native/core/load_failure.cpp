/*
 * Keeps the latest failure reason per thread: report formats, logs and overwrites it, and take
 * moves it out.
 */
#include "ZEVEngine/native/core/load_failure.h"

#include <cstdarg>
#include <cstdio>

#include "ZEVEngine/native/core/zev_log.h"

namespace {

thread_local std::string gReason;

}  // namespace

namespace load_failure {

void report(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // A longer reason is cut to 511 characters.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ZEV_LOG_ERROR("%s\n", text);
    gReason = text;
}

std::string take() {
    std::string reason;
    reason.swap(gReason);
    return reason;
}

}  // namespace load_failure
