/*
 * Renders text into RGBA pixels for the engine and for the shell. Input becomes code points, a
 * finder picks the face, text_layout measures and draws, and renderWith chooses the bitmap size
 * and the buffer in between. renderText and renderShellText differ only in the finder, so the
 * first fails for a font that is not installed while the second falls back. The font lock is held
 * from the choice of the face to the last pixel.
 */
#include "ZEVEngine/ios/app/text/platform_text.h"

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "ZEVEngine/ios/app/text/text_layout.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace host {

namespace {

constexpr float kDefaultMaxWidth = 2048.0f;
constexpr float kWrapHeight = 1024.0f;

// Surrogates, 0xD800 to 0xDFFF, are code points but not characters.
bool isScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The text must end with a zero, which is the only stop.
std::u32string wideCodePoints(const uint32_t* text) {
    std::u32string chars;
    for (; *text; ++text) chars += isScalar(*text) ? static_cast<char32_t>(*text) : U' ';
    return chars;
}

// 300 gives 512, 512 stays and 0 gives 1. The upper bound stops the shift at the highest bit; one
// more would make side 0 and the loop endless.
uint32_t powerOfTwoAtLeast(uint32_t value) {
    uint32_t side = 1;
    while (side < value && side < 0x80000000u) side <<= 1;
    return side;
}

}  // namespace

std::u32string cleanCodePoints(const std::string& utf8) {
    std::u32string chars;
    chars.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        const uint8_t lead = bytes[i];
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character.
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t value = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : extra == 2 ? lead & 0x0Fu : lead & 0x07u;
        // The last byte needed must lie inside the text; the loop below relies on this to stay in
        // bounds.
        bool whole = extra >= 0 && i + static_cast<size_t>(extra) < size;
        for (int k = 1; whole && k <= extra; ++k) {
            whole = (bytes[i + k] & 0xC0) == 0x80;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (bytes[i + k] & 0x3Fu);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // whole is tested first because extra may be -1, which must not index the table. C0 80
        // decodes to 0, below 0x80, and so counts as over-long.
        if (!whole || value < kSmallest[extra]) {
            // A byte that starts no character, a cut or an over-long one: the replacement character.
            chars += U'\uFFFD';
            // Only one byte is skipped, so a good character right after the broken one is still
            // read.
            ++i;
            continue;
        }
        // Encoded surrogates and values beyond Unicode are read whole and drawn as spaces.
        chars += isScalar(value) ? static_cast<char32_t>(value) : U' ';
        i += static_cast<size_t>(extra) + 1;
    }
    return chars;
}

namespace {

// The face for the request by the finder, or null; a font that cannot be made is logged once per name and size,
// not on every frame that asks for it.
FT_Face faceForRequest(const TextRenderParams& params, FT_Face (*find)(const std::string&)) {
    const std::string fontName = params.fontName ? params.fontName : "";
    // A size of 0 is treated as a font that cannot be made, without asking the finder.
    FT_Face face = params.fontSize > 0 ? find(fontName) : nullptr;
    if (face) return face;
    // Shared by all calls and guarded by the font lock that renderWith holds.
    static std::set<std::pair<std::string, int32_t>> reported;
    if (reported.emplace(fontName, params.fontSize).second)
        ZEV_LOG_ERROR("Couldn't create font for rendering text (%s, %d)\n", fontName.c_str(), params.fontSize);
    return nullptr;
}

bool renderWith(FT_Face (*find)(const std::string&), const TextRenderParams* params, void* memory,
                uint32_t memorySize, TextRenderResult* result) {
    if (!params || !result || !params->text) return false;
    const std::u32string text = params->wide ? wideCodePoints(static_cast<const uint32_t*>(params->text))
                                             : cleanCodePoints(static_cast<const char*>(params->text));
    font_faces::Lock lock;
    FT_Face face = faceForRequest(*params, find);
    if (!face) return false;
    const float maxWidth = params->maxWidth > 0 ? static_cast<float>(params->maxWidth) : kDefaultMaxWidth;
    const bool truncate = params->truncate != 0;
    uint32_t fontSize = params->fontSize;
    // Truncated text is cut to the caller's box at the given size. Other text wraps and may be
    // shrunk below.
    text_layout::Layout layout =
        truncate ? text_layout::measure(face, fontSize, text, maxWidth, static_cast<float>(params->maxHeight),
                                        text_layout::bmTruncateTail)
                 : text_layout::measure(face, fontSize, text, maxWidth, kWrapHeight, text_layout::bmWordWrap);
    if (!truncate && params->maxHeight >= 1) {
        // The size drops by one and the text is measured anew until it fits, since wrapping
        // changes with the size. It stops at 1 even if the text is still too tall; a maxHeight of
        // 0 sets no limit.
        while (fontSize > 1 && layout.height > static_cast<float>(params->maxHeight)) {
            --fontSize;
            layout = text_layout::measure(face, fontSize, text, maxWidth, kWrapHeight, text_layout::bmWordWrap);
        }
    }
    if (layout.width <= 0.0f || layout.height <= 0.0f) return false;

    // The small addition makes a whole height round up to one more row: 20.0 becomes 21 rows in
    // the bitmap.
    const float textHeight = layout.height + 0.01f;
    uint32_t width = static_cast<uint32_t>(std::ceil(layout.width));
    uint32_t height = static_cast<uint32_t>(std::ceil(textHeight));
    if (params->powerOfTwo) {
        width = powerOfTwoAtLeast(width);
        height = powerOfTwoAtLeast(height);
    }
    // Counted in 64 bits because the product can exceed 32. A 300 by 20 text with powerOfTwo takes
    // 512 x 32 x 4 = 65536 bytes.
    const uint64_t needed = uint64_t{width} * height * 4;
    void* pixels = memory;
    uint32_t bufferSize = memorySize;
    // The caller's memory is used when it is large enough. Otherwise a new buffer is allocated and
    // returned in result->pixels; it is not freed here, so the caller has to compare the pointer
    // with its own.
    if (needed > memorySize) {
        pixels = needed <= UINT32_MAX ? zev_malloc(static_cast<uint32_t>(needed)) : nullptr;
        if (!pixels) {
            ZEV_LOG_ERROR("Couldn't allocate memory at size %llu for render text\n",
                          static_cast<unsigned long long>(needed));
            return false;
        }
        bufferSize = static_cast<uint32_t>(needed);
    }
    if (!pixels) return false;

    auto* bytes = static_cast<uint8_t*>(pixels);
    // The caller's memory may hold old pixels, and whatever the text does not cover must be
    // transparent.
    std::memset(bytes, 0, needed);
    text_layout::draw(face, fontSize, layout, layout.width, params->alignment, params->color, bytes, width, height);
    if (params->underline > 0) {
        const int32_t top = static_cast<int32_t>(std::floor(textHeight + layout.descender - 1.0f));
        text_layout::fillRect(0, top, static_cast<int32_t>(std::ceil(layout.width)), params->underline, params->color,
                              bytes, width, height);
    }
    // The text size is cut down while the bitmap size was rounded up: a width of 100.6 reports 100
    // in a bitmap 101 wide.
    result->textWidth = static_cast<uint32_t>(layout.width);
    result->textHeight = static_cast<uint32_t>(textHeight);
    result->bitmapWidth = width;
    result->bitmapHeight = height;
    result->format = 0;
    result->pixels = pixels;
    result->bufferSize = bufferSize;
    return true;
}

}  // namespace

bool renderText(const TextRenderParams* params, void* memory, uint32_t memorySize, TextRenderResult* result) {
    return renderWith(&font_faces::findFace, params, memory, memorySize, result);
}

bool renderShellText(const TextRenderParams* params, void* memory, uint32_t memorySize, TextRenderResult* result) {
    return renderWith(&font_faces::shellFace, params, memory, memorySize, result);
}

float measureTextWidth(const std::string& text, const std::string& fontName, uint32_t fontSize) {
    font_faces::Lock lock;
    FT_Face face = font_faces::shellFace(fontName);
    if (!face || text.empty()) return 0.0f;
    // The huge box keeps the width limit from wrapping the text.
    return text_layout::measure(face, fontSize, cleanCodePoints(text), 1e9f, 1e9f, text_layout::bmWordWrap).width;
}

}  // namespace host
