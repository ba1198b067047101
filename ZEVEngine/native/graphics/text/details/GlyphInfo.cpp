/*
 * Turns a code point into a bitmap: setup picks the font and glyph index, then getGlyph tries the
 * cache, FreeType, the platform's text renderer and at last a cached question mark. FreeType
 * results live in a map, platform drawings in a separate list, and callers get bare pointers into
 * both. Such a pointer is good only until the container that owns it is emptied.
 */
#include "ZEVEngine/native/graphics/text/details/GlyphInfo.h"

#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/text/details/FontInfo.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace {

// Every field apart: no two code points, sizes or fonts share an entry.
using GlyphKey = std::tuple<uint32_t, uint32_t, int32_t>;

std::map<GlyphKey, std::unique_ptr<GlyphBitmap>> gCache;
// Counts pixel bytes only and must change together with gCache, since trim decides by it.
size_t gCachedBytes = 0;
constexpr size_t kCacheBytes = 8 << 20;
// The cache lookup does not consult this list, so a code point drawn by the platform is drawn
// again for each GlyphInfo that asks for it.
std::vector<std::unique_ptr<GlyphBitmap>> gPlatformGlyphs;

constexpr int32_t kPlatformGlyphSide = 512;
// Loading and rendering a glyph's outline, apart from its pixels.
constexpr int64_t kRasterizingUnits = 1024;
// Only grows, even when the cache is emptied, so a caller can subtract two readings.
int64_t gRasterizedWork = 0;

GlyphKey keyOf(uint32_t codePoint, uint32_t size, const FontInfo* font) {
    return {codePoint, size, font ? font->index : -1};
}

const GlyphBitmap* findCached(const GlyphKey& key) {
    const auto it = gCache.find(key);
    return it == gCache.end() ? nullptr : it->second.get();
}

// 0xRRGGBB from a colour with R in the low byte.
uint32_t toRGB(uint32_t color) { return (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF); }

}  // namespace

void GlyphInfo::setup(uint32_t c, FontInfo* withFont, uint32_t withSize) {
    codePoint = c;
    font = withFont;
    size = withSize;
    glyph = nullptr;
    // May replace the font member with the fallback that has the glyph, so the cache key built
    // later names the font really used.
    glyphIndex = fonts::glyphIndex(font, c);
}

// A cached bitmap without pixels, such as a space, still counts as found. A null result is not
// remembered, so the next call tries again.
const GlyphBitmap* GlyphInfo::getGlyph() {
    if (!glyph) glyph = findCached(keyOf(codePoint, size, font));
    if (!glyph) glyph = rasterizeGlyph();
    return glyph;
}

namespace {

// The glyph's coverage, one byte per pixel: a grey bitmap as it is, a one-bit bitmap (bitmap fonts) spread to 0 or
// 255; other modes are not drawn. False when there is nothing to draw.
bool takeCoverage(const FT_Bitmap& source, GlyphBitmap& out) {
    // A negative pitch means rows stored bottom up, which the copying below does not handle.
    if (source.rows == 0 || source.width == 0 || source.pitch <= 0 || !source.buffer) return false;
    const size_t rows = source.rows, width = source.width, pitch = size_t(source.pitch);
    if (source.pixel_mode == FT_PIXEL_MODE_GRAY && pitch >= width) {
        // Row padding is copied too, which is why the pitch is kept apart from the width.
        out.pixels.assign(source.buffer, source.buffer + rows * pitch);
        out.pitch = int32_t(pitch);
    } else if (source.pixel_mode == FT_PIXEL_MODE_MONO && pitch * 8 >= width) {
        out.pixels.assign(rows * width, 0);
        // The leftmost pixel is the highest bit: column 10 is read from byte 1 with mask 0x20.
        for (size_t row = 0; row < rows; ++row)
            for (size_t col = 0; col < width; ++col)
                if (source.buffer[row * pitch + col / 8] & (0x80 >> (col % 8))) out.pixels[row * width + col] = 255;
        out.pitch = int32_t(width);
    } else {
        return false;
    }
    out.rows = int32_t(rows);
    out.width = int32_t(width);
    return true;
}

}  // namespace

const GlyphBitmap* GlyphInfo::rasterizeGlyph() {
    auto bitmap = std::make_unique<GlyphBitmap>();
    bitmap->glyphIndex = glyphIndex;
    bool drawn = false;
    // The size must be set right before loading, because other glyphs may have left the shared
    // face at another size.
    if (codePoint != 0 && glyphIndex != 0 && font && fonts::setCharSize(font, int32_t(size)) &&
        FT_Load_Glyph(font->face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_PEDANTIC) == 0) {
        // The slot belongs to the face and is overwritten by its next load, so metrics and pixels
        // are copied out at once.
        const FT_GlyphSlot slot = font->face->glyph;
        bitmap->inkWidth = int32_t(slot->metrics.width);
        bitmap->advanceX = int32_t(slot->advance.x >> 6);
        bitmap->advanceY = int32_t(slot->advance.y >> 6);
        bitmap->bearingX = int32_t(slot->metrics.horiBearingX >> 6);
        bitmap->bearingY = int32_t(slot->metrics.horiBearingY >> 6);
        drawn = takeCoverage(slot->bitmap, *bitmap);
    }
    // Charged even when nothing was drawn. A grey glyph of 30 rows with pitch 20 adds 1024 + 600 =
    // 1624.
    gRasterizedWork += kRasterizingUnits + int64_t(bitmap->pixels.size());
    // A glyph the font has is cached even without pixels, so a space keeps its advance and a
    // failed rendering is not repeated or passed to the platform.
    if (drawn || glyphIndex != 0) {
        // Read before the bitmap is moved into the map.
        const size_t bytes = bitmap->pixels.size();
        auto [it, added] = gCache.emplace(keyOf(codePoint, size, font), std::move(bitmap));
        if (added) gCachedBytes += bytes;
        return it->second.get();
    }
    if (tryPlafromGlyphRenderer(*bitmap)) {
        gRasterizedWork += kRasterizingUnits + int64_t(bitmap->pixels.size());
        gPlatformGlyphs.push_back(std::move(bitmap));
        return gPlatformGlyphs.back().get();
    }
    ZEV_LOG_ERROR("rasterizeGlyph: can't draw glyph(charCode = %d), insert undefined symbol!\n", int(codePoint));
    // Found only if a question mark was rasterised earlier at this size and font; otherwise the
    // answer is null.
    return findCached(keyOf('?', size, font));
}

bool GlyphInfo::tryPlafromGlyphRenderer(GlyphBitmap& out) const {
    // Room for the four bytes of the longest UTF-8 sequence and the terminator.
    char text[5] = {};
    appendUtf8(codePoint, text);
    if (!font) return false;
    TextRenderParams params;
    params.text = text;
    params.fontName = font->name.c_str();
    params.fontSize = int32_t(size);
    params.color = toRGB(color);
    params.maxWidth = kPlatformGlyphSide;
    params.maxHeight = kPlatformGlyphSide;
    params.unused = 0;
    TextRenderResult result;
    if (!platform::renderText(&params, nullptr, 0, &result)) return false;
    // Widened to 64 bits before multiplying, so large sides cannot wrap and slip past the buffer
    // check below.
    const uint64_t bytes = uint64_t(result.bitmapWidth) * result.bitmapHeight * 4;
    if (result.bitmapWidth == 0 || result.bitmapHeight == 0 || !result.pixels || result.bufferSize < bytes) {
        zev_free(result.pixels);
        ZEV_LOG_ERROR("TryPlafromGlyphRenderer: fail to draw glyph(%s)!\n", text);
        return false;
    }
    const auto* pixels = static_cast<const uint8_t*>(result.pixels);
    out.pixels.assign(pixels, pixels + bytes);
    zev_free(result.pixels);
    out.color = true;
    out.rows = int32_t(result.bitmapHeight);
    // For colour the pitch counts pixels, not bytes; drawing multiplies by 4.
    out.width = out.pitch = int32_t(result.bitmapWidth);
    out.advanceX = int32_t(result.bitmapWidth);
    out.advanceY = int32_t(result.bitmapHeight);
    out.bearingX = 0;
    // A bearing equal to the height stands the whole bitmap on the baseline.
    out.bearingY = int32_t(result.bitmapHeight);
    out.inkWidth = int32_t(result.bitmapWidth);
    return true;
}

namespace glyph_cache {

void clearPlatformGlyphs() { gPlatformGlyphs.clear(); }

void trim() {
    if (gCachedBytes <= kCacheBytes) return;
    // Everything goes at once instead of glyph by glyph, so any pointer from getGlyph into the
    // cache is dead after this.
    gCache.clear();
    gCachedBytes = 0;
}

void shutdown() {
    gCache.clear();
    gCachedBytes = 0;
    gPlatformGlyphs.clear();
}

size_t size() { return gCache.size(); }

size_t bytes() { return gCachedBytes; }

int64_t rasterizedWork() { return gRasterizedWork; }

}  // namespace glyph_cache
