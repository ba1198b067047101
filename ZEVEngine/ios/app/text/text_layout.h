#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/ios/app/text/font_faces.h"

// Lays a text out in lines with a system font and draws it into an RGBA bitmap. The callers hold the faces' lock.
namespace host::text_layout {

enum BreakMode {
    bmWordWrap = 0,       // lines break at spaces (inside a word too long for a line)
    bmTruncateTail = 1,   // as word wrap, and the last line that fits ends in "…" when text is left over
};

struct Line {
    std::u32string chars;
    float width = 0.0f;
};

struct Layout {
    std::vector<Line> lines;
    float width = 0.0f;    // the widest line
    float height = 0.0f;   // lines times the line height
    float ascender = 0.0f;
    float descender = 0.0f;  // negative: below the baseline
    float lineHeight = 0.0f;
};

// The text in lines no wider than maxWidth and, together, no higher than maxHeight, at the font size in points.
Layout measure(FT_Face face, uint32_t fontSize, const std::u32string& text, float maxWidth, float maxHeight,
               BreakMode mode);

// Draws the lines into the rectangle (0, 0, rectWidth, ...) of the bitmap, aligned 0 left, 1 centred, 2 right,
// in the opaque colour 0xRRGGBB; rows from the top, premultiplied alpha, drawn over what is there.
void draw(FT_Face face, uint32_t fontSize, const Layout& layout, float rectWidth, uint8_t alignment, uint32_t color,
          uint8_t* pixels, uint32_t width, uint32_t height);

// Fills the rectangle with the opaque colour, clipped to the bitmap.
void fillRect(int32_t x, int32_t y, int32_t rectWidth, int32_t rectHeight, uint32_t color, uint8_t* pixels,
              uint32_t width, uint32_t height);

}  // namespace host::text_layout
