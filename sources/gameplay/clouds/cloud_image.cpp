/*
 * Fills a number into a picture-name format after checking the text by hand, since snprintf reads
 * an argument for each conversion it finds.
 */
#include "sources/gameplay/clouds/cloud_image.h"

#include <cctype>
#include <cstdio>
#include <cstring>

bool formatCloudImageName(const char* format, int index, std::string& name) {
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ 0#", *p)) ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        // Length modifiers, precision and * are refused here too, because snprintf gets exactly
        // one int: "%03d" passes, "%ld" doesn't.
        if (*p != 'd' && *p != 'i') return false;
        ++conversions;
    }
    if (conversions != 1) return false;
    char buffer[256];
    const int length = std::snprintf(buffer, sizeof(buffer), format, index);
    if (length < 0 || size_t(length) >= sizeof(buffer)) return false;
    name = buffer;
    return true;
}
