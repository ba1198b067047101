/*
 * Turns text into lines that fit a box, then blends those lines into an RGBA bitmap. measure
 * splits the text at newlines, wraps each paragraph and drops the lines that don't fit the height;
 * draw then takes the resulting Layout with the same face and size. Both find glyphs through
 * glyphOf and step by advanceOf, so drawn text takes the room that was measured. Faces carry their
 * current size as shared state, which is why a size is set before metrics or glyphs are read.
 */
#include "ZEVEngine/ios/app/text/text_layout.h"

#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

namespace host::text_layout {

namespace {

constexpr char32_t kEllipsis = U'\u2026';
// Pens move by the font's own advances, which FreeType reads from its metrics table without loading the glyph;
// glyphs are drawn hinted.
constexpr FT_Int32 kAdvanceFlags = FT_LOAD_NO_HINTING;

// The glyph of the character in the face that has it, at the size.
struct GlyphSource {
    FT_Face face;
    // Valid in this face alone; 0 is the font's missing-glyph shape.
    FT_UInt index;
};

// Sets the face's size in points (pixels at 72 dpi) unless it has it already: setting a size runs the font's
// hinting set-up.
void setSize(FT_Face face, uint32_t fontSize) {
    // A face holds one size at a time, so both directions are compared before the set-up is
    // skipped.
    if (face->size && face->size->metrics.x_ppem == fontSize && face->size->metrics.y_ppem == fontSize) return;
    // FreeType takes sizes in 1/64 point: 12 becomes 768. The width of 0 means "same as the
    // height".
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(fontSize) * 64, 72, 72);
}

// The face chosen for a character may differ from the one passed in and still be at another size,
// so it is sized here before its metrics or glyph are used.
GlyphSource glyphOf(FT_Face face, uint32_t fontSize, char32_t c) {
    FT_Face source = font_faces::faceFor(face, c);
    setSize(source, fontSize);
    return {source, FT_Get_Char_Index(source, c)};
}

// The advance comes in 16.16 fixed point, so 688128 is 10.5 pixels. A newline, or a glyph whose
// advance can't be read, takes no width.
float advanceOf(FT_Face face, uint32_t fontSize, char32_t c) {
    if (c == U'\n') return 0.0f;
    const GlyphSource glyph = glyphOf(face, fontSize, c);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(glyph.face, glyph.index, kAdvanceFlags, &advance) != 0) return 0.0f;
    return static_cast<float>(advance) / 65536.0f;
}

float widthOf(FT_Face face, uint32_t fontSize, const std::u32string& chars) {
    float width = 0.0f;
    for (char32_t c : chars) width += advanceOf(face, fontSize, c);
    return width;
}

// Width without the trailing spaces, which may hang past the line's end.
float visibleWidth(FT_Face face, uint32_t fontSize, const std::u32string& chars) {
    // Text made of nothing but spaces has no last visible character and measures 0.
    const size_t end = chars.find_last_not_of(U' ');
    return end == std::u32string::npos ? 0.0f : widthOf(face, fontSize, chars.substr(0, end + 1));
}

// Greedy wrap: adds words to the line while its visible width fits, and appends finished lines to
// those of earlier paragraphs. Spaces stay in the stored characters, but the stored width leaves
// out trailing ones.
void wrapParagraph(FT_Face face, uint32_t fontSize, const std::u32string& paragraph, float maxWidth,
                   std::vector<Line>& lines) {
    std::u32string line;
    size_t i = 0;
    auto flush = [&] {
        lines.push_back({line, visibleWidth(face, fontSize, line)});
        line.clear();
    };
    while (i < paragraph.size()) {
        // A word and the spaces after it.
        size_t end = paragraph.find(U' ', i);
        // In "ab  cd" the first piece is "ab  " and the second "cd". Leading spaces form a piece
        // of their own, so an indent is kept.
        end = end == std::u32string::npos ? paragraph.size() : paragraph.find_first_not_of(U' ', end);
        if (end == std::u32string::npos) end = paragraph.size();
        const std::u32string word = paragraph.substr(i, end - i);
        if (visibleWidth(face, fontSize, line + word) <= maxWidth) {
            line += word;
        } else if (!line.empty()) {
            flush();
            // i stays put, so the same word is tried again on the now empty line. There it fits or
            // is broken up, so the loop always moves on.
            continue;  // the word starts the next line
        } else {
            // A word wider than the line breaks between characters.
            for (char32_t c : word) {
                // The check for an empty line puts at least one character on each line, even when
                // maxWidth is narrower than a single glyph.
                if (!line.empty() && visibleWidth(face, fontSize, line + c) > maxWidth) flush();
                line += c;
            }
        }
        i = end;
    }
    // An empty paragraph still gives a line, which keeps the blank line between two newlines.
    if (!line.empty() || lines.empty() || paragraph.empty()) flush();
}

// Shortens the line until the ellipsis fits behind it, then drops spaces so that the ellipsis
// touches the last word. When nothing else fits, the ellipsis stands alone, even if it is wider
// than maxWidth.
void cutTail(FT_Face face, uint32_t fontSize, Line& line, float maxWidth) {
    std::u32string chars = line.chars;
    while (!chars.empty() && visibleWidth(face, fontSize, chars + kEllipsis) > maxWidth) chars.pop_back();
    while (!chars.empty() && chars.back() == U' ') chars.pop_back();
    line.chars = chars + kEllipsis;
    line.width = visibleWidth(face, fontSize, line.chars);
}

}  // namespace

Layout measure(FT_Face face, uint32_t fontSize, const std::u32string& text, float maxWidth, float maxHeight,
               BreakMode mode) {
    Layout layout;
    if (!face || fontSize == 0 || text.empty()) return layout;
    setSize(face, fontSize);
    // The metrics come from the requested face, in 1/64 pixel; a taller fallback face does not
    // change the line spacing.
    layout.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    layout.descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    layout.lineHeight = std::max(1.0f, static_cast<float>(face->size->metrics.height) / 64.0f);

    std::vector<Line> lines;
    size_t start = 0;
    // The <= lets a trailing newline open one more, empty line: "a\n" gives two lines.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        wrapParagraph(face, fontSize, text.substr(start, end - start), maxWidth, lines);
        start = end + 1;
    }
    // Whole lines only: a height of 50 with lines of 18 holds 2. One line is kept even when the
    // box is lower than that.
    const size_t fitting = std::max<size_t>(1, static_cast<size_t>(std::floor(maxHeight / layout.lineHeight)));
    if (lines.size() > fitting) {
        lines.resize(fitting);
        if (mode == bmTruncateTail) cutTail(face, fontSize, lines.back(), maxWidth);
    }
    layout.lines = std::move(lines);
    for (const Line& line : layout.lines) layout.width = std::max(layout.width, line.width);
    // Text of only spaces or newlines has lines but no visible width, and so reports height 0.
    layout.height = layout.width > 0.0f ? layout.lineHeight * static_cast<float>(layout.lines.size()) : 0.0f;
    return layout;
}

void fillRect(int32_t x, int32_t y, int32_t rectWidth, int32_t rectHeight, uint32_t color, uint8_t* pixels,
              uint32_t width, uint32_t height) {
    // Clipping happens in the loop bounds: x = -3 with a width of 10 fills columns 0 to 6, and a
    // rectangle wholly outside runs no loop.
    const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    const int32_t x1 = std::min<int32_t>(static_cast<int32_t>(width), x + rectWidth);
    const int32_t y1 = std::min<int32_t>(static_cast<int32_t>(height), y + rectHeight);
    for (int32_t row = y0; row < y1; ++row) {
        for (int32_t column = x0; column < x1; ++column) {
            uint8_t* p = pixels + (static_cast<size_t>(row) * width + column) * 4;
            p[0] = (color >> 16) & 0xff;
            p[1] = (color >> 8) & 0xff;
            p[2] = color & 0xff;
            p[3] = 0xff;
        }
    }
}

void draw(FT_Face face, uint32_t fontSize, const Layout& layout, float rectWidth, uint8_t alignment, uint32_t color,
          uint8_t* pixels, uint32_t width, uint32_t height) {
    const uint32_t rgb[3] = {(color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff};
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        // Any alignment other than 1 or 2 is left. A line wider than the rectangle starts at a
        // negative pen when centred or right-aligned, and the pixel checks below clip it.
        float penX = alignment == 1 ? (rectWidth - line.width) / 2.0f : alignment == 2 ? rectWidth - line.width : 0.0f;
        const float baseline = layout.lineHeight * static_cast<float>(i) + layout.ascender;
        for (char32_t c : line.chars) {
            const GlyphSource glyph = glyphOf(face, fontSize, c);
            if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = glyph.face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // The pen keeps its fraction and is rounded per glyph, so errors don't add up:
            // advances of 10.4 place glyphs at 0, 10, 21 and 31.
            const int32_t left = static_cast<int32_t>(std::lround(penX)) + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while rows count downwards: baseline 12
            // and bitmap_top 9 start at row 3.
            const int32_t top = static_cast<int32_t>(std::lround(baseline)) - slot->bitmap_top;
            for (uint32_t row = 0; row < bitmap.rows; ++row) {
                const int32_t y = top + static_cast<int32_t>(row);
                if (y < 0 || y >= static_cast<int32_t>(height)) continue;
                for (uint32_t column = 0; column < bitmap.width; ++column) {
                    const int32_t x = left + static_cast<int32_t>(column);
                    if (x < 0 || x >= static_cast<int32_t>(width)) continue;
                    // One coverage byte per pixel; rows are pitch bytes apart, which may be more
                    // than the width.
                    const uint32_t a = bitmap.buffer[row * bitmap.pitch + column];
                    if (a == 0) continue;
                    uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
                    // Scaling the colour by the coverage keeps the result premultiplied: 255 at
                    // coverage 128 over an empty pixel gives colour 128 and alpha 128.
                    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((rgb[k] * a + p[k] * (255 - a)) / 255);
                    p[3] = static_cast<uint8_t>(a + p[3] * (255 - a) / 255);
                }
            }
            penX += advanceOf(face, fontSize, c);
        }
    }
}

}  // namespace host::text_layout
