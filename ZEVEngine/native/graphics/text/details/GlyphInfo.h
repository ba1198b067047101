#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FontInfo;

// A rasterised glyph: coverage bytes from FreeType, or RGBA pixels drawn by the platform.
struct GlyphBitmap {
    uint32_t glyphIndex = 0;
    int32_t inkWidth = 0;  // 26.6; only whether it is above 0 matters
    int32_t advanceX = 0;
    int32_t advanceY = 0;
    int32_t bearingX = 0;
    int32_t bearingY = 0;
    int32_t rows = 0;
    int32_t width = 0;
    int32_t pitch = 0;  // bytes per row (coverage) or pixels per row (colour)
    bool color = false;
    std::vector<uint8_t> pixels;
};

// One code point of the text being laid out.
struct GlyphInfo {
    uint32_t codePoint = 0;
    uint32_t glyphIndex = 0;
    FontInfo* font = nullptr;
    uint32_t color = 0;  // R in the low byte
    uint32_t size = 0;
    const GlyphBitmap* glyph = nullptr;

    // The code point in the font, or in the first font that has it.
    void setup(uint32_t c, FontInfo* withFont, uint32_t withSize);
    // The glyph: cached, rasterised, drawn by the platform, or the cached "?" of the font and size; null otherwise.
    const GlyphBitmap* getGlyph();
    const GlyphBitmap* rasterizeGlyph();
    // Asks the platform's text renderer to draw the code point; the glyph then joins the platform list.
    bool tryPlafromGlyphRenderer(GlyphBitmap& out) const;
};

// The glyph cache, keyed by code point, size and font apart.
namespace glyph_cache {

// Glyphs drawn by the platform live until the next text render.
void clearPlatformGlyphs();
// Empties the cache once its glyphs' pixels pass 8 MiB (a text at many sizes, or of many glyphs, would otherwise
// keep every one for the whole run); no cached glyph may be held across it.
void trim();
void shutdown();
size_t size();
// The cached glyphs' pixels, in bytes.
size_t bytes();
// The work of every glyph rasterised so far, in units of about one instruction (a fixed cost and the glyph's pixel
// bytes): what a layout charges for the glyphs it made is the difference.
int64_t rasterizedWork();

}  // namespace glyph_cache
