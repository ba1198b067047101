/*
 * Scans a list of code points once, cutting out the markup tags and recording what they asked for
 * as attributes with inclusive index ranges. Each tag is erased as soon as it is read, so recorded
 * indices already refer to the cleaned text. Layout code then asks by index which style or
 * rectangle applies, and rescale recomputes sizes from the values saved at the end of parse. The
 * terminating 0 that parse guarantees is what lets the tag readers look one code point past a
 * matched prefix.
 */
#include "ZEVEngine/native/graphics/text/details/TextAttr.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/text/details/FontInfo.h"

namespace text_attr {
namespace {

using CodePoints = std::vector<uint32_t>;

// Compares exactly, so upper-case tag names do not match, and a tag running past the end of the
// list is no match.
bool matchAt(const CodePoints& cps, size_t at, const char* tag) {
    for (size_t k = 0; tag[k]; ++k) {
        if (at + k >= cps.size() || cps[at + k] != uint32_t(uint8_t(tag[k]))) return false;
    }
    return true;
}

// Index of the next code point c at or after `from`, before the terminator; npos when none.
size_t findFrom(const CodePoints& cps, size_t from, uint32_t c) {
    // The bound leaves out the last element, the terminator.
    for (size_t k = from; k + 1 < cps.size(); ++k) {
        if (cps[k] == c) return k;
    }
    return SIZE_MAX;
}

// Any other character counts as 0, so a colour with a wrong digit still yields a value.
int32_t hexDigit(uint32_t c) {
    if (c >= '0' && c <= '9') return int32_t(c - '0');
    if (c >= 'a' && c <= 'f') return int32_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int32_t(c - 'A' + 10);
    return 0;
}

// Reads up to `count` comma-separated decimal numbers from [from, to), as "%d,%d,%d" does: reading stops at the
// first mismatch and values not read stay 0. Magnitudes saturate at INT32_MAX, as the C library's readers do.
int32_t readNumbers(const CodePoints& cps, size_t from, size_t to, int64_t* values, int32_t count) {
    // For "12,-3,x" this stores 12 and -3, stops at x and answers 2, leaving the third value as
    // the caller set it. Spaces are a mismatch too.
    size_t k = from;
    int32_t read = 0;
    while (read < count && k < to) {
        bool negative = false;
        if (cps[k] == '-' || cps[k] == '+') negative = cps[k++] == '-';
        if (k >= to || cps[k] < '0' || cps[k] > '9') break;
        int64_t value = 0;
        // Clamping after every digit keeps the product far inside 64 bits however long the number
        // is.
        for (; k < to && cps[k] >= '0' && cps[k] <= '9'; ++k) value = std::min<int64_t>(value * 10 + (cps[k] - '0'), INT32_MAX);
        values[read++] = negative ? -value : value;
        if (k >= to || cps[k] != ',') break;
        ++k;
    }
    return read;
}

// Both ends are inclusive, matching the last index the tag readers answer.
void erase(CodePoints& cps, size_t from, size_t to) {
    cps.erase(cps.begin() + std::ptrdiff_t(from), cps.begin() + std::ptrdiff_t(to + 1));
}

// Searches from the back, so with nested tags of one kind the innermost open one is closed first.
// A closing tag without an open partner changes nothing here, yet parse still removes it.
void closeLast(std::vector<TextAttr>& attrs, int32_t kind, int32_t end) {
    for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
        if (it->kind == kind && it->end == -1) {
            it->end = end;
            return;
        }
    }
}

// "<clr:" with "(r,g,b)" or "#RRGGBB", up to ">"; answers the tag's last index.
size_t parseColor(const CodePoints& cps, size_t at, std::vector<TextAttr>& attrs) {
    TextAttr attr;
    attr.kind = TextAttr::kColor;
    attr.start = int32_t(at);
    size_t p = at + 5;
    if (cps[p] == '(') {
        const size_t close = findFrom(cps, p, ')');
        if (close == SIZE_MAX) {
            ZEV_ASSERT(!"Fail to find closing brace for Color attribute");
            // Steps over the brace alone; the numbers are not read and the colour stays 0.
            p += 1;
        } else {
            int64_t rgb[3] = {0, 0, 0};
            readNumbers(cps, p + 1, close, rgb, 3);
            // Only the low byte of each number counts, so 300 becomes 44. (255,128,0) gives
            // 0x0080FF, with red in the low byte.
            attr.color = uint32_t(rgb[0] & 0xFF) | uint32_t(rgb[1] & 0xFF) << 8 | uint32_t(rgb[2] & 0xFF) << 16;
            p = close + 1;
        }
    } else if (cps[p] == '#') {
        // Needs the # and six digits before the terminator, so the reads below stay inside the
        // list.
        if (cps.size() - 1 - p >= 7) {
            // "#FF8000" puts 0xFF in bits 0 to 7, 0x80 in bits 8 to 15 and 0 above, the same value
            // as (255,128,0).
            for (int channel = 0; channel < 3; ++channel) {
                const uint32_t value = uint32_t(hexDigit(cps[p + 1 + 2 * channel]) * 16 + hexDigit(cps[p + 2 + 2 * channel]));
                attr.color |= value << (8 * channel);
            }
            p += 7;
        } else {
            p += 1;
        }
    }
    const size_t close = findFrom(cps, p, '>');
    // Recorded before the check for the corner, so an unclosed tag still colours the text after
    // it.
    attrs.push_back(attr);
    if (close == SIZE_MAX) {
        ZEV_ASSERT(!"Fail to find closing corner for Color attribute");
        // Only the part read so far is erased; what follows remains visible text. As p is at least
        // at + 5, the prefix itself always goes.
        return p - 1;
    }
    return close;
}

// "<fnt:" name ">"; answers the tag's last index.
size_t parseFont(const CodePoints& cps, size_t at, std::vector<TextAttr>& attrs) {
    const size_t close = findFrom(cps, at + 5, '>');
    if (close == SIZE_MAX) {
        ZEV_ASSERT(!"Fail to find closing corner for Font attribute");
        // Drops just the five characters of the prefix and records nothing.
        return at + 4;
    }
    TextAttr attr;
    attr.kind = TextAttr::kFont;
    attr.start = int32_t(at);
    char name[FontInfo::kMaxName + 1] = {};
    const size_t length = close - (at + 5);
    // The limit leaves the last byte of the array as terminator. A longer or unknown name leaves
    // the font null, but the attribute is still recorded so that its closing tag finds a partner.
    if (length <= FontInfo::kMaxName) {
        for (size_t k = 0; k < length; ++k) name[k] = char(cps[at + 5 + k]);
        attr.font = fonts::find(name);
    }
    attrs.push_back(attr);
    return close;
}

// "<sz:" size ">"; a size outside 1 to 2,048 records nothing. Answers the tag's last index.
size_t parseSize(const CodePoints& cps, size_t at, std::vector<TextAttr>& attrs) {
    const size_t close = findFrom(cps, at + 4, '>');
    if (close == SIZE_MAX) {
        ZEV_ASSERT(!"Fail to find closing corner for Size attribute");
        return at + 3;
    }
    int64_t size = 0;
    readNumbers(cps, at + 4, close, &size, 1);
    // Text that is not a number leaves size at 0 and is refused here as well; the tag is removed
    // all the same.
    if (size >= 1 && size <= TextAttr::kMaxPixels) {
        TextAttr attr;
        attr.kind = TextAttr::kSize;
        attr.start = int32_t(at);
        attr.size = int32_t(size);
        attrs.push_back(attr);
    }
    return close;
}

// Expects width, height and baseline in that order. A negative baseline is allowed and lifts the
// rectangle's bottom edge above the text's baseline.
bool rectFits(const int64_t* v) {
    return v[0] >= 0 && v[0] <= TextAttr::kMaxPixels && v[1] >= 0 && v[1] <= TextAttr::kMaxPixels &&
           v[2] >= -TextAttr::kMaxPixels && v[2] <= TextAttr::kMaxPixels;
}

// "<rct:(w,h,b)>": a placeholder after the tag, so that it stands at the tag's index once the tag is removed.
// Answers the tag's last index.
size_t parseRect(CodePoints& cps, size_t at, std::vector<TextAttr>& attrs) {
    size_t p = at + 5;
    int64_t values[3] = {0, 0, 0};
    if (cps[p] == '(') {
        const size_t close = findFrom(cps, p, ')');
        if (close == SIZE_MAX) {
            ZEV_ASSERT(!"Fail to find closing brace for Rect attribute");
            p += 1;
        } else {
            readNumbers(cps, p + 1, close, values, 3);
            p = close + 1;
        }
    }
    const size_t close = findFrom(cps, p, '>');
    if (close == SIZE_MAX) {
        ZEV_ASSERT(!"Fail to find closing corner for Rect attribute");
        return p - 1;
    }
    // A refused rectangle loses its tag and gets no placeholder, so it takes no room in the line.
    if (!rectFits(values)) return close;
    TextAttr attr;
    attr.kind = TextAttr::kRect;
    attr.start = attr.end = int32_t(at);
    attr.width = int32_t(values[0]);
    attr.height = int32_t(values[1]);
    attr.baseline = int32_t(values[2]);
    attrs.push_back(attr);
    // In "a<rct:(8,8,0)>b" the tag spans 1 to 13 and the placeholder goes in at 14. Erasing the
    // tag moves it to index 1, the recorded start, and b follows at 2.
    cps.insert(cps.begin() + std::ptrdiff_t(close + 1), TextAttr::kPlaceholder);
    return close;
}

}  // namespace

// "a<sz:20>b</sz>c" becomes "abc": the opening tag is erased at index 1, b moves there, and the
// closing tag found at 2 sets the end to 1. The size thus covers b alone.
void parse(CodePoints& cps, std::vector<TextAttr>& attrs) {
    attrs.clear();
    if (cps.empty() || cps.back() != 0) cps.push_back(0);
    for (size_t i = 0; i + 1 < cps.size();) {
        if (cps[i] != '<') {
            ++i;
            continue;
        }
        size_t last = SIZE_MAX;
        if (matchAt(cps, i, "<clr:")) {
            last = parseColor(cps, i, attrs);
        } else if (matchAt(cps, i, "</clr>")) {
            closeLast(attrs, TextAttr::kColor, int32_t(i) - 1);
            last = i + 5;
        } else if (matchAt(cps, i, "<fnt:")) {
            last = parseFont(cps, i, attrs);
        } else if (matchAt(cps, i, "</fnt>")) {
            closeLast(attrs, TextAttr::kFont, int32_t(i) - 1);
            last = i + 5;
        } else if (matchAt(cps, i, "<sz:")) {
            last = parseSize(cps, i, attrs);
        } else if (matchAt(cps, i, "</sz>")) {
            closeLast(attrs, TextAttr::kSize, int32_t(i) - 1);
            last = i + 4;
        } else if (matchAt(cps, i, "<rct:")) {
            last = parseRect(cps, i, attrs);
        }
        // No known tag starts here, so the < stays as ordinary text.
        if (last == SIZE_MAX) {
            ++i;
            continue;
        }
        // The index is not advanced, because the next code point has moved to it and may begin
        // another tag.
        erase(cps, i, last);
    }
    const int32_t terminator = int32_t(cps.size()) - 1;
    for (TextAttr& attr : attrs) {
        // A tag never closed reaches to the end of the text. Rectangles already have their end and
        // are not touched.
        if (attr.end == -1) attr.end = terminator;
        attr.writtenSize = attr.size;
        attr.writtenWidth = attr.width;
        attr.writtenHeight = attr.height;
        attr.writtenBaseline = attr.baseline;
    }
}

const TextAttr* rectAt(const std::vector<TextAttr>& attrs, int32_t index) {
    for (const TextAttr& attr : attrs) {
        if (attr.kind == TextAttr::kRect && attr.start == index && attr.end == index) return &attr;
    }
    return nullptr;
}

// Attributes stand in the order their tags opened, so where ranges overlap the inner, later one
// wins.
TextStyle styleAt(const std::vector<TextAttr>& attrs, int32_t index, const TextStyle& base) {
    TextStyle style = base;
    for (const TextAttr& attr : attrs) {
        if (index < attr.start || index > attr.end) continue;
        switch (attr.kind) {
            case TextAttr::kColor:
                style.color = attr.color;
                break;
            case TextAttr::kFont:
                // A font that was not found leaves the one in force.
                if (attr.font) style.font = attr.font;
                break;
            case TextAttr::kSize:
                style.size = attr.size;
                break;
            default:
                break;
        }
    }
    return style;
}

// Works from the written values, not the current ones, so rounding does not add up over repeated
// calls. With size 15 for a requested 20, a written 25 becomes 375 / 20 = 18. The 64-bit product
// cannot overflow.
void rescale(std::vector<TextAttr>& attrs, int32_t size, int32_t requestedSize) {
    const auto scaled = [&](int32_t written) {
        return requestedSize == 0 ? 0 : int32_t(int64_t(size) * written / requestedSize);
    };
    for (TextAttr& attr : attrs) {
        if (attr.kind == TextAttr::kSize) attr.size = scaled(attr.writtenSize);
        if (attr.kind != TextAttr::kRect) continue;
        attr.width = scaled(attr.writtenWidth);
        attr.height = scaled(attr.writtenHeight);
        attr.baseline = scaled(attr.writtenBaseline);
    }
}

}  // namespace text_attr
