/*
 * Breaks text into lines inside a box and draws the result into an RGBA buffer. layout runs
 * attempt at the requested size and then one pixel smaller each time until the text fits, is cut,
 * or the script call's time is up. The last attempt leaves its lines and glyphs in the Work
 * object, and draw reads them from there. Those glyphs point into the glyph cache, so draw must
 * run before the cache is trimmed or cleared.
 */
#include "ZEVEngine/native/graphics/text/details/TextLayout.h"

#include <algorithm>
#include <iterator>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/text/details/FontInfo.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

namespace text_layout {
namespace {

struct Range {
    uint32_t first;
    uint32_t last;
};

// Both ends of a range belong to it.
constexpr Range kRightToLeft[] = {
    {0x05BE, 0x05BE},   {0x05C0, 0x05C0},   {0x05C3, 0x05C3},   {0x05C6, 0x05C6},   {0x05D0, 0x05F4},
    {0x0608, 0x0608},   {0x060B, 0x060B},   {0x060D, 0x060D},   {0x061B, 0x064A},   {0x066D, 0x066F},
    {0x0671, 0x06D5},   {0x06E5, 0x06E6},   {0x06EE, 0x06EF},   {0x06FA, 0x0710},   {0x0712, 0x072F},
    {0x074D, 0x07A5},   {0x07B1, 0x07EA},   {0x07F4, 0x07F5},   {0x07FA, 0x0815},   {0x081A, 0x081A},
    {0x0824, 0x0824},   {0x0828, 0x0828},   {0x0830, 0x0858},   {0x085E, 0x08AC},   {0x200F, 0x200F},
    {0xFB1D, 0xFB1D},   {0xFB1F, 0xFB28},   {0xFB2A, 0xFD3D},   {0xFD50, 0xFDFC},   {0xFE70, 0xFEFC},
    {0x10800, 0x1091B}, {0x10920, 0x10A00}, {0x10A10, 0x10A33}, {0x10A40, 0x10B35}, {0x10B40, 0x10C48},
    {0x1EE00, 0x1EEBB},
};

// The state of a line as it was at its last break point (a space or tab).
struct BreakPoint {
    // Width and end are those before the space itself, while next is the index after it, so a
    // space at a break belongs to neither line.
    bool known = false;
    int32_t next = 0;
    int32_t width = 0;
    int32_t end = -1;
    int32_t ascent = 0;
    int32_t descent = 0;
};

// kFails lets layout try a smaller size; the other three end its search.
enum class Attempt { kFits, kFails, kCut, kStopped };

struct AttemptResult {
    Attempt outcome = Attempt::kFails;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cut = -1;
};

// Charges the script call running on this thread (if any) for a layout's work: a unit per code point visited and
// per markup attribute read for it, and the glyphs rasterised meanwhile.
class WorkMeter {
public:
    // False once the call is past its deadline.
    bool charge(int64_t units) {
        // Adds what was rasterised since the previous charge, so a glyph's cost is paid with the
        // code point visited after it.
        const int64_t rasterized = glyph_cache::rasterizedWork();
        units += rasterized - mRasterized;
        mRasterized = rasterized;
        return luaLimits::chargeRunningCall(units);
    }

private:
    // Starts at the current count, so glyphs made before this layout are not charged to it.
    int64_t mRasterized = glyph_cache::rasterizedWork();
};

AttemptResult attempt(Work& work, const TextStyle& base, const Box& box, WorkMeter& meter) {
    const int32_t n = int32_t(work.codePoints.size()) - 1;
    // Style and rectangle lookups walk the whole attribute list for a code point, so three
    // attributes make each one cost 4 units.
    const int64_t unitsPerCodePoint = 1 + int64_t(work.attrs.size());
    work.glyphs.assign(size_t(n), GlyphInfo());
    work.lines.clear();
    AttemptResult result;
    // These live outside the line loop and are reset only at a line's first laid-out code point. A
    // line holding nothing but a newline therefore takes over the height of the line before it, or
    // 0 at the top.
    int32_t ascent = 0;
    int32_t descent = 0;
    for (int32_t i = 0; i < n;) {
        const int32_t start = i;
        int32_t lineWidth = 0;
        int32_t lineEnd = -1;
        int32_t next = n;
        BreakPoint breakPoint;
        bool first = true;
        TextStyle style = base;
        for (; i < n; ++i) {
            if (!meter.charge(unitsPerCodePoint)) return {Attempt::kStopped};
            const uint32_t c = work.codePoints[size_t(i)];
            if (c == '\n') {
                // The newline is skipped and belongs to no line.
                next = i + 1;
                break;
            }
            if (first || !work.attrs.empty()) {
                const TextStyle now = text_attr::styleAt(work.attrs, i, base);
                // A change of colour alone needs no new metrics. A new font or size can only raise
                // the line's ascent and descent.
                if (first || now.font != style.font || now.size != style.size) {
                    if (first) ascent = descent = 0;
                    if (now.font && fonts::setCharSize(now.font, now.size)) {
                        ascent = std::max(ascent, fonts::ascender(now.font));
                        descent = std::max(descent, fonts::descender(now.font));
                    }
                    // A line is at least as tall as its first style: without truncation, one that cannot fit
                    // below the lines before it fails before its glyphs are drawn.
                    if (first && !box.truncate && int64_t{result.height} + ascent + descent > box.maxHeight)
                        return {Attempt::kFails};
                }
                style = now;
                first = false;
            }
            GlyphInfo& info = work.glyphs[size_t(i)];
            info.color = style.color;
            int32_t advance = 0;
            int32_t bearing = 0;
            bool visible = false;
            if (c == TextAttr::kPlaceholder) {
                const TextAttr* rect = text_attr::rectAt(work.attrs, i);
                if (!rect) continue;
                // A rectangle 20 high with baseline 5 needs 15 above the baseline and 5 below.
                ascent = std::max(ascent, rect->height - rect->baseline);
                descent = std::max(descent, rect->baseline);
                advance = rect->width;
                visible = true;
            } else {
                info.setup(c, style.font, uint32_t(std::max(style.size, 0)));
                const GlyphBitmap* glyph = info.getGlyph();
                // Without a bitmap the code point takes no width; draw skips it as well.
                if (!glyph) continue;
                advance = glyph->advanceX;
                bearing = glyph->bearingX;
                visible = glyph->inkWidth > 0;
            }
            // Saved before the overflow test, so a space that itself runs over the edge can still
            // end the line.
            if (c == ' ' || c == '\t') breakPoint = {true, i + 1, lineWidth, lineEnd, ascent, descent};
            // A negative bearing widens the step except at the line's start: width 30, advance 10
            // and bearing -2 give 42.
            const int32_t newWidth = lineWidth + advance + (lineWidth > 0 && bearing < 0 ? -bearing : 0);
            if (newWidth > box.maxWidth) {
                // Overflow at index 10 answers a cut at 7. Up to index 3 there is no room for
                // that, and the ordinary wrapping below applies.
                if (box.truncate && i > 3) return {Attempt::kCut, 0, 0, i - 3};
                // A word longer than the line is split before this code point, which opens the
                // next line. The width above 0 guarantees that each line consumes something.
                if (lineWidth > 0 && !breakPoint.known) {
                    next = i;
                    break;
                }
                // The line ends at its last break point; without one that holds something, nothing fits.
                if (!breakPoint.known || breakPoint.width == 0) return result;
                // Goes back to the last space. With glyphs 10 wide and a limit of 55, "aaa bbb"
                // overflows at the second b; the line becomes width 30, end 3, and the next one
                // starts at index 4.
                lineWidth = breakPoint.width;
                lineEnd = breakPoint.end;
                ascent = breakPoint.ascent;
                descent = breakPoint.descent;
                next = breakPoint.next;
                break;
            }
            lineWidth = newWidth;
            // An exclusive end after the last glyph with ink, so trailing blanks are measured but
            // not drawn.
            if (visible) lineEnd = i + 1;
        }
        // A line with nothing visible gets an empty range but keeps its height.
        work.lines.push_back({start, lineEnd < 0 ? start : lineEnd, lineWidth, ascent + descent, ascent});
        result.width = std::max(result.width, lineWidth);
        result.height += ascent + descent;
        // Checked after every line, so a size that is too tall is given up early. A height equal
        // to the limit fits.
        if (result.height > box.maxHeight) return {Attempt::kFails, 0, 0, -1};
        i = next;
    }
    result.outcome = Attempt::kFits;
    return result;
}

uint8_t* pixelAt(uint8_t* pixels, int32_t width, int32_t x, int32_t y) {
    return pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
}

// Clips each pixel against the buffer, so glyphs may hang over any edge.
void drawGlyph(const GlyphBitmap& glyph, uint32_t color, int32_t left, int32_t top, uint8_t* pixels, int32_t width,
               int32_t height) {
    for (int32_t row = 0; row < glyph.rows; ++row) {
        const int32_t y = top + row;
        if (y < 0 || y >= height) continue;
        for (int32_t col = 0; col < glyph.width; ++col) {
            const int32_t x = left + col;
            if (x < 0 || x >= width) continue;
            uint8_t* out = pixelAt(pixels, width, x, y);
            if (glyph.color) {
                const uint8_t* in = &glyph.pixels[(size_t(row) * size_t(glyph.pitch) + size_t(col)) * 4];
                // Bits are combined by OR, so overlapping glyphs add to each other and never erase
                // what is there.
                for (int k = 0; k < 4; ++k) out[k] |= in[k];
            } else {
                // The colour is written over the whole glyph box, even where coverage is 0; the
                // glyph's shape is carried by alpha alone.
                out[0] |= uint8_t(color);
                out[1] |= uint8_t(color >> 8);
                out[2] |= uint8_t(color >> 16);
                out[3] |= glyph.pixels[size_t(row) * size_t(glyph.pitch) + size_t(col)];
            }
        }
    }
}

}  // namespace

bool isRightToLeft(uint32_t codePoint) {
    return std::any_of(std::begin(kRightToLeft), std::end(kRightToLeft),
                       [codePoint](const Range& r) { return codePoint >= r.first && codePoint <= r.last; });
}

// Reverses each unbroken run in place, so right-to-left words are turned one by one while spaces
// and digits between them keep their places. The last run is turned when the terminating 0 is met,
// so the list must have one.
void reverseRightToLeftRuns(std::vector<uint32_t>& codePoints) {
    int64_t runStart = -1;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        const uint32_t c = codePoints[i];
        if (c != 0 && c != '\n' && isRightToLeft(c)) {
            if (runStart < 0) runStart = int64_t(i);
            continue;
        }
        if (runStart >= 0) std::reverse(codePoints.begin() + runStart, codePoints.begin() + std::ptrdiff_t(i));
        runStart = -1;
        if (c == 0) break;
    }
}

Result layout(Work& work, const TextStyle& base, const Box& box) {
    Result result;
    const int32_t n = int32_t(work.codePoints.size()) - 1;
    if (n <= 0) {
        result.fits = true;
        return result;
    }
    const int32_t requested = base.size;
    // One meter serves all sizes, so the work of failed attempts counts as well.
    WorkMeter meter;
    for (int32_t size = requested; size >= 1; --size) {
        // An attempt takes its glyphs afresh: the glyphs of the sizes that did not fit may go.
        glyph_cache::trim();
        // The first attempt uses the attributes as they stand; later ones shrink in proportion to
        // the base size.
        if (size != requested) text_attr::rescale(work.attrs, size, requested);
        TextStyle style = base;
        style.size = size;
        const AttemptResult attempted = attempt(work, style, box, meter);
        if (attempted.outcome == Attempt::kStopped) {
            result.stopped = true;
            return result;
        }
        // Ends the search at this size with no measured width or height, only the index where the
        // text is to be cut.
        if (attempted.outcome == Attempt::kCut) return {true, 0, 0, size, attempted.cut};
        if (attempted.outcome == Attempt::kFits) return {true, attempted.width, attempted.height, size, -1};
    }
    return result;
}

// Repeats the horizontal steps over the stored lines and appends one rectangle per placeholder
// drawn, in text order. Pixels are merged into what the buffer already holds.
void draw(Work& work, int32_t textWidth, bool centred, uint8_t* pixels, int32_t width, int32_t height,
          std::vector<zev_freetype::TextRect>& rects) {
    int32_t lineTop = 0;
    for (const Line& line : work.lines) {
        int32_t x = 0;
        if (centred) {
            x = (textWidth - line.width) / 2;
            ZEV_ASSERT(x >= -1);
        }
        for (int32_t j = line.start; j < line.end; ++j) {
            if (const TextAttr* rect = text_attr::rectAt(work.attrs, j);
                rect && work.codePoints[size_t(j)] == TextAttr::kPlaceholder) {
                // With line top 0, ascent 20, height 16 and baseline 4 the rectangle starts at row
                // 8 and ends 4 rows below the baseline.
                rects.push_back({x, lineTop + line.ascent + rect->baseline - rect->height, rect->width, rect->height});
                x += rect->width;
                continue;
            }
            const GlyphInfo& info = work.glyphs[size_t(j)];
            if (!info.glyph) continue;
            const GlyphBitmap& glyph = *info.glyph;
            // bearingY is the distance from the baseline up to the bitmap's first row.
            const int32_t top = lineTop + line.ascent - glyph.bearingY;
            // Entirely above the bitmap: skipped; partly above: moved down to row 0.
            if (top + glyph.rows <= 0) continue;
            // A positive bearing shifts only the bitmap. A negative one does not pull it left but
            // lengthens the step after it, so advance 10 with bearing -2 moves x by 12.
            const int32_t left = x + std::max(glyph.bearingX, 0);
            drawGlyph(glyph, info.color, left, std::max(top, 0), pixels, width, height);
            x += glyph.advanceX + (glyph.bearingX < 0 ? -glyph.bearingX : 0);
        }
        lineTop += line.height;
    }
}

}  // namespace text_layout
