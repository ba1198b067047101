/*
 * Turns the bracket tags of a text into box commands by editing one working copy from left to
 * right. For each tag, rewrite finds the closing bracket, lets imageTag or boxTag read the values
 * and append a record, then splices in the command they return. A record is appended exactly when
 * a command is produced, so the nth record belongs to the nth box written by the pass.
 */
#include "ZEVEngine/native/ui/elems/props/text_markup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace text_markup {
namespace {

constexpr size_t kMaxImageName = 255;

// The whole number after key inside [from, to); false when the key is not there.
bool readAfter(const std::string& text, size_t from, size_t to, const char* key, int32_t& value) {
    // The search runs on to the end of the text, so a hit at or past to belongs to something
    // later, such as the next tag, and is refused.
    const size_t at = text.find(key, from);
    if (at == std::string::npos || at >= to) return false;
    value = int32_t(std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10));
    return true;
}

// "(w,h" after key inside [from, to).
bool readPairAfter(const std::string& text, size_t from, size_t to, const char* key, int32_t& w, int32_t& h) {
    const size_t at = text.find(key, from);
    if (at == std::string::npos || at >= to) return false;
    char* end = nullptr;
    const char* start = text.c_str() + at + std::strlen(key);
    w = int32_t(std::strtol(start, &end, 10));
    // w is already written when the comma is missing: "[ui:(12]" leaves w at 12 and h untouched,
    // which boxTag turns into "<rct:(12,0)>".
    if (*end != ',') return false;
    h = int32_t(std::strtol(end + 1, nullptr, 10));
    return true;
}

std::string boxCommand(int32_t w, int32_t h, int32_t d) {
    char command[64];
    // An offset of 0 gives the short form, whether it was written in the tag or left out.
    if (d != 0) {
        std::snprintf(command, sizeof(command), "<rct:(%d,%d,%d)>", int(w), int(h), int(d));
    } else {
        std::snprintf(command, sizeof(command), "<rct:(%d,%d)>", int(w), int(h));
    }
    return command;
}

// The replacement of the image tag [at, close]; empty (and no record) for an unknown material.
std::string imageTag(const std::string& text, size_t at, size_t close, std::vector<Record>& records) {
    const size_t nameStart = at + 5;
    const size_t semicolon = text.find(';', nameStart);
    const size_t nameEnd = semicolon != std::string::npos && semicolon < close ? semicolon : close;
    const std::string name = text.substr(nameStart, std::min(nameEnd - nameStart, kMaxImageName));
    Material* material = Material::get(name.c_str());
    if (!material) {
        ZEV_ASSERT(!"image");
        return {};
    }
    int32_t w = 0;
    int32_t h = 0;
    // Without a readable size the picture takes its material's frame size, cut to whole units:
    // 31.8 becomes 31.
    if (!readPairAfter(text, at, close, ";sz:(", w, h)) {
        float fw = 0.0f;
        float fh = 0.0f;
        materialFrameSize(material, fw, fh);
        w = int32_t(fw);
        h = int32_t(fh);
    }
    int32_t d = 0;
    readAfter(text, at, close, ";off:", d);
    records.push_back({material});
    return boxCommand(w, h, d);
}

std::string boxTag(const std::string& text, size_t at, size_t close, std::vector<Record>& records) {
    int32_t w = 0;
    int32_t h = 0;
    readPairAfter(text, at, close, "[ui:(", w, h);
    int32_t d = 0;
    readAfter(text, at, close, ";off:", d);
    records.push_back({nullptr});
    return boxCommand(w, h, d);
}

}  // namespace

bool rewrite(const char* text, std::string& out, std::vector<Record>& records) {
    out.clear();
    records.clear();
    if (!text || !std::strchr(text, '[')) return false;
    out = text;
    for (size_t at = out.find('['); at != std::string::npos; at = out.find('[', at)) {
        const bool image = out.compare(at + 1, 4, "img:") == 0;
        const bool box = out.compare(at + 1, 4, "ui:(") == 0;
        if (!image && !box) {
            ++at;
            continue;
        }
        const size_t close = out.find(']', at + 5);
        if (close == std::string::npos) break;
        const std::string replacement = image ? imageTag(out, at, close, records) : boxTag(out, at, close, records);
        out.replace(at, close - at + 1, replacement);
        // Stepping over the replacement keeps it from being scanned again: "[ui:(20,10);off:-3]"
        // becomes "<rct:(20,10,-3)>" and the search goes on after its 16 characters.
        at += replacement.size();
    }
    if (records.empty()) out.clear();
    return !records.empty();
}

std::string toUtf8(const uint32_t* text) {
    std::string out;
    char bytes[4];
    // The bytes carry no terminator, so the returned count sets how many are appended; a null text
    // gives an empty string.
    for (const uint32_t* c = text; c && *c; ++c) out.append(bytes, utf8_encode(*c, bytes));
    return out;
}

}  // namespace text_markup
