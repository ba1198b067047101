/*
 * Prints each entry to standard output as a header and then the caller's text, adding no newline,
 * and flushes before returning.
 */
#include "ZEVEngine/native/core/zev_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"

namespace {

// Indexed by LogLevel, so the order must match the enum; the elLua slot goes unused because that
// level prints its own header.
const char* const kLevelTags[] = {"[!!!CRIT!!!!]", "[!!!ERROR!!!]", "[?]", ">", "", ""};

const char* baseName(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

void zev_log(int lvl, const char* file, const char* function, int line, const char* format, ...) {
    if (lvl < elCriticalError || lvl > elPlain) return;
    if (lvl == elLua) {
        std::printf("## [=LUA=] >  %s:  ", file ? file : "");
    } else {
        std::printf("%s## %s > %s() [%d]:  ", kLevelTags[lvl], baseName(file), function ? function : "", line);
    }
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    // Fails for critical entries only, after the flush, so the message is out before the assertion
    // is reported.
    ZEV_ASSERT(lvl != elCriticalError);
}

void zev_logRaw(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}
