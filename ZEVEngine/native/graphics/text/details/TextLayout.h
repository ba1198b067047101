#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/graphics/text/details/GlyphInfo.h"
#include "ZEVEngine/native/graphics/text/details/TextAttr.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"

// Breaking a text into lines that fit a box, and drawing the lines into an RGBA bitmap.
namespace text_layout {

struct Line {
    int32_t start;
    int32_t end;  // exclusive, after the last visible character
    int32_t width;
    int32_t height;
    int32_t ascent;
};

struct Box {
    int32_t maxWidth;
    int32_t maxHeight;
    bool truncate;
};

struct Result {
    bool fits = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t size = 0;  // the base size that fitted
    int32_t cut = -1;  // with truncation: cut the text here, add "..." and lay out again
    bool stopped = false;  // the script call it was laid out for ran past its deadline (fits is false)
};

// Working storage kept between renders.
struct Work {
    std::vector<uint32_t> codePoints;  // ends with a terminating 0
    std::vector<TextAttr> attrs;
    std::vector<GlyphInfo> glyphs;
    std::vector<Line> lines;
};

// Reverses every right-to-left run of the code points in place.
void reverseRightToLeftRuns(std::vector<uint32_t>& codePoints);
bool isRightToLeft(uint32_t codePoint);

// Lays the text out at the base style's size, shrinking it (and the markup's sizes) one pixel at a time until the
// lines fit the box; fits is false when not even size 1 does. The work is charged to the script call running on this
// thread, and ends (stopped) once that call is past its deadline.
Result layout(Work& work, const TextStyle& base, const Box& box);

// Draws the laid-out lines into a cleared bitmap of width x height RGBA pixels; inline rectangles go to rects.
void draw(Work& work, int32_t textWidth, bool centred, uint8_t* pixels, int32_t width, int32_t height,
          std::vector<zev_freetype::TextRect>& rects);

}  // namespace text_layout
