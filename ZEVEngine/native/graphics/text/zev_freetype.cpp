/*
 * Turns one text into an RGBA bitmap. renderText decodes the text into code points, parses the
 * markup, reverses right-to-left runs, has the lines laid out (a second time, with dots, when the
 * text is cut) and draws them into the caller's buffer or a new block. The steps hand their data
 * on through the shared gWork, so their order is fixed and two renders must not overlap. The
 * rectangles of the last drawing stay in gRects until the next render or shutdown.
 */
#include "ZEVEngine/native/graphics/text/zev_freetype.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/text/details/FontInfo.h"
#include "ZEVEngine/native/graphics/text/details/GlyphInfo.h"
#include "ZEVEngine/native/graphics/text/details/TextAttr.h"
#include "ZEVEngine/native/graphics/text/details/TextLayout.h"

namespace zev_freetype {
namespace {

constexpr int32_t kDefaultMaxSide = 2048;
constexpr size_t kReservedCodePoints = 512;
// The longest text drawn: fitting a text shrinks its font one size at a time and lays it out again at each, so the
// work grows with the text's length times its size.
constexpr size_t kMaxCodePoints = 16384;
constexpr uint32_t kMaxBitmapSide = 4096;

text_layout::Work gWork;
std::vector<TextRect> gRects;

// Doubles from 1 until v is reached: 300 gives 512, 512 stays and 0 gives 1. v must not exceed
// 2^31, or the loop would not end; renderText passes positive int32_t values, which are below
// that.
uint32_t roundUpToPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The code points of the text and a terminating 0; false (with the first kMaxCodePoints + 1 decoded) for a longer
// text.
bool decodeText(const TextRenderParams& params, std::vector<uint32_t>& out) {
    out.clear();
    if (params.text && params.wide) {
        for (const auto* p = static_cast<const uint32_t*>(params.text); *p && out.size() <= kMaxCodePoints; ++p)
            out.push_back(*p);
    } else if (params.text) {
        const char* cursor = static_cast<const char*>(params.text);
        for (uint32_t c = decodeUtf8(cursor); c != 0 && out.size() <= kMaxCodePoints; c = decodeUtf8(cursor))
            out.push_back(c);
    }
    // Tested before the terminator goes in: with it, a text of exactly 16,384 characters would
    // count as too long.
    const bool whole = out.size() <= kMaxCodePoints;
    out.push_back(0);
    return whole;
}

// A loggable form of the text for the messages.
const char* textForLog(const TextRenderParams& params) {
    return params.text && !params.wide ? static_cast<const char*>(params.text) : "";
}

// Logs the missed deadline and returns false, so that renderText can return the call itself; the
// terminating 0 is left out of the count.
bool stopped(const TextRenderParams& params) {
    ZEV_LOG_ERROR("textRenderer: the layout of a text of %d characters at font size %d was stopped: its script call "
                  "ran past its deadline\n",
                  int(gWork.codePoints.size()) - 1, int(params.fontSize));
    return false;
}

// Green stays in place while the outer bytes are exchanged: 0x112233 becomes 0x332211.
uint32_t swapRedAndBlue(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

}  // namespace

void init() {
    if (fonts::initLibrary()) {
        gWork.codePoints.reserve(kReservedCodePoints);
        gWork.glyphs.reserve(kReservedCodePoints);
    }
}

void shutdown() {
    if (!fonts::isInitialised()) return;
    glyph_cache::shutdown();
    gWork = text_layout::Work();
    gRects.clear();
    fonts::shutdown();
}

bool loadFont(const char* name, const char* path, int32_t) { return fonts::load(name, path); }

const std::vector<TextRect>& getRectList() { return gRects; }

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six
// more. E2 82 AC starts as 2, becomes 0x82, then 0x20AC, and the cursor moves by 3. A lead byte
// that matches none of the forms is returned as its own value.
uint32_t decodeUtf8(const char*& cursor) {
    const auto* p = reinterpret_cast<const uint8_t*>(cursor);
    const uint8_t lead = p[0];
    if (lead == 0) return 0;
    int32_t more = 0;
    uint32_t c = lead;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
    }
    for (int32_t k = 1; k <= more; ++k) {
        // A sequence cut short by the terminator ends the text.
        if (p[k] == 0) {
            // p[k] is the terminator, so the cursor stops on it and the next call returns 0 again.
            cursor += k;
            return 0;
        }
        c = c << 6 | (p[k] & 0x3F);
    }
    cursor += 1 + more;
    return c;
}

bool renderText(const TextRenderParams& params, void* buffer, uint32_t bufferSize, TextRenderResult& result) {
    result = TextRenderResult();
    glyph_cache::clearPlatformGlyphs();
    gRects.clear();
    if (!decodeText(params, gWork.codePoints)) {
        ZEV_LOG_ERROR("textRenderer: a text of more than %d characters is not drawn\n", int(kMaxCodePoints));
        return false;
    }
    text_attr::parse(gWork.codePoints, gWork.attrs);
    if (gWork.codePoints.size() <= 1) {
        ZEV_LOG_ERROR("textRenderer: no utf32 characters in string: '%s'\n", textForLog(params));
        return false;
    }
    FontInfo* font = fonts::find(params.fontName);
    if (!font) {
        ZEV_LOG_ERROR("textRenderer: Couldn't find font '%s', must be loaded at first!\n",
                      params.fontName ? params.fontName : "");
        return false;
    }
    text_layout::reverseRightToLeftRuns(gWork.codePoints);
    const text_layout::Box box{params.maxWidth == 0 ? kDefaultMaxSide : params.maxWidth,
                               params.maxHeight <= 0 ? kDefaultMaxSide : params.maxHeight, params.truncate != 0};
    const TextStyle base{font, std::min(params.fontSize, TextAttr::kMaxPixels), swapRedAndBlue(params.color & 0xFFFFFF)};
    text_layout::Result laid = text_layout::layout(gWork, base, box);
    if (laid.stopped) return stopped(params);
    if (laid.fits && laid.cut >= 0) {
        // resize drops the terminating 0 with the tail, so the insert has to bring a new one: a
        // cut at 5 leaves 5 code points, three dots and the 0, 9 entries in all.
        gWork.codePoints.resize(size_t(laid.cut));
        gWork.codePoints.insert(gWork.codePoints.end(), {'.', '.', '.', 0});
        laid = text_layout::layout(gWork, base, box);
        if (laid.stopped) return stopped(params);
        // A text still too wide once cut has nothing left to draw.
        if (laid.cut >= 0) laid.width = laid.height = 0;
    }
    if (!laid.fits) {
        ZEV_LOG_ERROR("textRenderer: Couldn't fit text in specified rect (%d,%d), font size is '%d'\n",
                      int(params.maxWidth), int(params.maxHeight), int(params.fontSize));
        return false;
    }
    if (laid.width <= 0 || laid.height <= 0) {
        ZEV_LOG_ERROR("textRenderer: nothing to render\n");
        return false;
    }
    uint32_t width = uint32_t(laid.width);
    uint32_t height = uint32_t(laid.height);
    // Only the bitmap grows; laid keeps the text's own size for draw and the result. A text of 300
    // x 40 gets a bitmap of 512 x 64.
    if (params.powerOfTwo) {
        width = roundUpToPowerOfTwo(width);
        height = roundUpToPowerOfTwo(height);
    }
    // No texture takes a larger bitmap, and the caller keeps the buffer it grew for the largest one.
    if (width > kMaxBitmapSide || height > kMaxBitmapSide) {
        ZEV_LOG_ERROR("textRenderer: a text of %u x %u pixels is larger than the %d drawn\n", unsigned(width),
                      unsigned(height), int(kMaxBitmapSide));
        return false;
    }
    // At most 4096 x 4096 x 4 = 67,108,864 after the check above, so narrowing it to uint32_t
    // below loses nothing.
    const uint64_t bytes = uint64_t(width) * height * 4;
    void* pixels = buffer;
    uint32_t size = bufferSize;
    if (!pixels || bufferSize < bytes) {
        pixels = zev_malloc(uint32_t(bytes));
        if (!pixels) return false;
        size = uint32_t(bytes);
    }
    std::memset(pixels, 0, size_t(bytes));
    text_layout::draw(gWork, laid.width, params.alignment != 0, static_cast<uint8_t*>(pixels), int32_t(width),
                      int32_t(height), gRects);
    result.textWidth = uint32_t(laid.width);
    result.textHeight = uint32_t(laid.height);
    result.bitmapWidth = width;
    result.bitmapHeight = height;
    result.format = 0;
    result.pixels = pixels;
    // This is the capacity, not the bytes used: a reused larger buffer keeps its full size, which
    // the caller can pass in next time.
    result.bufferSize = size;
    return true;
}

}  // namespace zev_freetype
