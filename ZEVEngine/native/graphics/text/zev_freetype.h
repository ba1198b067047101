#pragma once

#include <cstdint>
#include <vector>

// Text rendering with FreeType: fonts by name from the data storage, UTF-8 or 32-bit text with attribute markup,
// right-to-left runs, lines wrapped, cut or shrunk to fit, drawn as RGBA (alpha = glyph coverage).

// Input of a text render; the platform's glyph hook receives the same record.
struct TextRenderParams {
    const void* text = nullptr;     // zero-terminated UTF-8 bytes, or 32-bit code points with `wide`
    int32_t wide = 0;
    int32_t maxWidth = 0;           // pixels; 0 means 2,048
    const char* fontName = nullptr;
    int32_t fontSize = 0;           // pixels
    uint32_t color = 0;             // 0xRRGGBB; the top byte is ignored
    int32_t underline = 0;          // drawn only by the platform renderer
    int32_t maxHeight = 0;          // pixels; 0 or less means 2,048
    uint8_t alignment = 0;          // non-zero centres every line
    uint8_t unused = 1;             // read by no renderer
    uint8_t truncate = 0;           // a line that does not fit ends with "..." instead of wrapping
    uint8_t powerOfTwo = 0;         // the bitmap's sides are rounded up to powers of two
};

struct TextRenderResult {
    uint32_t textWidth = 0;
    uint32_t textHeight = 0;
    uint32_t bitmapWidth = 0;
    uint32_t bitmapHeight = 0;
    uint32_t format = 0;            // always RGBA 8-8-8-8
    void* pixels = nullptr;         // R, G, B, A bytes, rows packed
    uint32_t bufferSize = 0;        // bytes
};

namespace zev_freetype {

// An inline rectangle of the last rendered text, in bitmap pixels.
struct TextRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Called once by engine start-up and shutdown; shutdown frees the fonts and every cached glyph.
void init();
void shutdown();

// Loads a font file of the data storage under a name; `unused` is not read.
bool loadFont(const char* name, const char* path, int32_t unused = -1);
// Renders into buffer (bufferSize bytes) or, when that is too small, into a new zev_malloc block that the
// result reports and the caller then owns. Main thread only.
bool renderText(const TextRenderParams& params, void* buffer, uint32_t bufferSize, TextRenderResult& result);
// The inline rectangles of the last render, in drawing order.
const std::vector<TextRect>& getRectList();
// One UTF-8 sequence at the cursor, which moves past it; 0 at the terminating zero, which it never passes.
uint32_t decodeUtf8(const char*& cursor);

}  // namespace zev_freetype
