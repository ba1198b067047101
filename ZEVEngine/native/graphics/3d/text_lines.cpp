/*
 * Cuts a text into lines for a callback. Each line is copied into a local buffer and terminated
 * there, so the text itself stays unchanged, and the callback's pointer holds only during its
 * call.
 */
#include "ZEVEngine/native/graphics/3d/text_lines.h"

#include <cstring>

namespace {

constexpr uint32_t kMaxLine = 511;

}  // namespace

bool forEachLine(const char* text, uint32_t size, const std::function<bool(const char* line)>& line) {
    char buffer[kMaxLine + 1];
    uint32_t pos = 0;
    // Each step consumes at least one character.
    while (pos < size) {
        uint32_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        const uint32_t length = end - pos < kMaxLine ? end - pos : kMaxLine;
        std::memcpy(buffer, text + pos, length);
        buffer[length] = '\0';
        if (length > 0 && buffer[length - 1] == '\r') buffer[length - 1] = '\0';
        if (!line(buffer)) return false;
        // Continues from the line's real end, so the part beyond the cut is dropped, not read as
        // another line.
        pos = end;
        while (pos < size && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    }
    return true;
}

bool onlyBlanksFrom(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r') return false;
    }
    return true;
}
