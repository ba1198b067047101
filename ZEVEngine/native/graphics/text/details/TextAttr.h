#pragma once

#include <cstdint>
#include <vector>

struct FontInfo;

// Inline markup of a text: colour, font and size from a tag on, and rectangles reserved inside a line.
// Parsing takes the tags out of the code point list and records one attribute per opening tag.
struct TextAttr {
    enum Kind : int32_t {
        kColor = 0,
        kFont = 1,
        kSize = 2,
        kRect = 3,
    };
    static constexpr uint32_t kPlaceholder = 0xFFFFFFFF;
    // Sizes and rectangle sides beyond this (or below 1 for sizes) are refused like a malformed tag.
    static constexpr int32_t kMaxPixels = 2048;

    int32_t kind = kColor;
    uint32_t color = 0;  // R in the low byte
    FontInfo* font = nullptr;
    int32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t baseline = 0;  // pixels of the rectangle below the line's baseline
    // As written, for rescaling when the renderer shrinks the font.
    int32_t writtenSize = 0;
    int32_t writtenWidth = 0;
    int32_t writtenHeight = 0;
    int32_t writtenBaseline = 0;
    int32_t start = 0;
    int32_t end = -1;  // inclusive; -1 while open
};

struct TextStyle {
    FontInfo* font;
    int32_t size;
    uint32_t color;
};

namespace text_attr {

// Takes the tags out of the code points (which end with a terminating 0) and fills the attribute list.
void parse(std::vector<uint32_t>& codePoints, std::vector<TextAttr>& attrs);
// The rectangle standing at the index, or null.
const TextAttr* rectAt(const std::vector<TextAttr>& attrs, int32_t index);
// The base style with every attribute covering the index applied in list order.
TextStyle styleAt(const std::vector<TextAttr>& attrs, int32_t index, const TextStyle& base);
// Every size and rectangle scaled by size / requestedSize.
void rescale(std::vector<TextAttr>& attrs, int32_t size, int32_t requestedSize);

}  // namespace text_attr
