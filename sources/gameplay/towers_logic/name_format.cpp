/*
 * Checks sprite name formats before they reach the printing, where a conversion without a matching
 * integer would read an argument that was never passed. A refused format leaves the output string
 * untouched.
 */
#include "sources/gameplay/towers_logic/name_format.h"

#include <cstring>

#include "ZEVEngine/native/core/zev_log.h"

namespace name_format {

bool isIntFormat(const char* format, int32_t maxConversions) {
    if (!format) return false;
    int32_t conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The end of the string is tested first because strchr also finds the terminating zero; a
        // format ending in "%" would otherwise pass and the loop would step beyond its end.
        if (!*p || !std::strchr("diuxXo", *p)) return false;
        if (++conversions > maxConversions) return false;
    }
    return true;
}

namespace {

bool refuse(const char* format) {
    ZEV_LOG_ERROR("sprite name format refused: '%s'\n", format ? format : "(null)");
    return false;
}

}  // namespace

bool print(SimpleString<64>& out, const char* format, int32_t first) {
    if (!isIntFormat(format, 1)) return refuse(format);
    out.format(format, first);
    return true;
}

// Fewer conversions than values are fine: the surplus value is ignored.
bool print(SimpleString<64>& out, const char* format, int32_t first, int32_t second) {
    if (!isIntFormat(format, 2)) return refuse(format);
    out.format(format, first, second);
    return true;
}

}  // namespace name_format
