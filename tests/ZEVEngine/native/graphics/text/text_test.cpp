// Text rendering with real FreeType and the DejaVu fonts: markup, UTF-8, right-to-left runs, line breaking,
// truncation and shrinking, glyph cache keys, the platform's glyph hook, and text textures and materials.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/graphics/text/details/TextAttr.h"
#include "ZEVEngine/native/graphics/text/details/TextLayout.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/image.h"

namespace {

using ::testing::HasSubstr;
using support::Image;

// Checks the path a text takes from UTF-8 bytes to pixels, first in pieces and then whole. The
// plain tests call the decoder, the markup parser and the right-to-left reversal directly on
// zero-terminated code point vectors. The fixture tests load two DejaVu fonts into the engine's
// storage, render through one helper, and compare sizes against a single monospaced "a" instead of
// fixed pixel counts. The script test replaces the clock and runs a render inside a Lua call, and
// the last fixture adds a GL rig for textures and materials. The platform glyph hook reports
// through globals, so its call count is reset before each fixture test and the hook is removed
// after it.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct Rendered {
    bool ok = false;
    TextRenderResult result;
    Image image;
};

// Decodes until decodeUtf8 returns 0, then puts that 0 back at the end, because the parser is
// given a terminated vector, just like the hand-written vectors of the right-to-left cases.
std::vector<uint32_t> codePointsOf(const std::string& text) {
    std::vector<uint32_t> out;
    const char* cursor = text.c_str();
    while (const uint32_t c = zev_freetype::decodeUtf8(cursor)) out.push_back(c);
    out.push_back(0);
    return out;
}

// Stops at the first 0 and narrows each code point to a char, so it suits ASCII expectations only.
// The placeholder an inline rectangle leaves behind shows as '#', which lets "a#b" stand for a
// rectangle between two letters.
std::string textOf(const std::vector<uint32_t>& cps) {
    std::string out;
    for (uint32_t c : cps) {
        if (c == 0) break;
        out += c == TextAttr::kPlaceholder ? '#' : char(c);
    }
    return out;
}

int32_t gHookCalls = 0;
std::string gHookText;

// The platform draws every glyph as a 3 x 5 block of opaque red.
bool redBlockGlyph(const TextRenderParams* params, void*, uint32_t, TextRenderResult* result) {
    ++gHookCalls;
    // Keeps a copy of the text, not the pointer, because the test compares it after the render has
    // returned.
    gHookText = static_cast<const char*>(params->text);
    // The pixels come from zev_malloc, the same allocator family as the zev_free that the render
    // helper uses on finished bitmaps. The size is 3 x 5 pixels of 4 bytes, the 60 given in the
    // result.
    auto* pixels = static_cast<uint8_t*>(zev_malloc(3 * 5 * 4));
    for (int i = 0; i < 15; ++i) std::memcpy(pixels + i * 4, "\xff\x00\x00\xff", 4);
    *result = TextRenderResult{3, 5, 3, 5, 0, pixels, 60};
    return true;
}

class TextTest : public support::EngineRig {
protected:
    TextTest() : EngineRig({.through = "zev_freetype::init", .storage = true}) {}
    // The base set-up has to run first, since the loop writes into its storage. The font files
    // must then be in place before loadFont asks for them by the same "fonts/" path.
    void SetUp() override {
        EngineRig::SetUp();
        for (const char* file : {"DejaVuSansMono.ttf", "DejaVuSans.ttf"}) {
            storage->writeFile(file::stData, std::string("fonts/") + file, support::slurp(std::string(kFontFolder) + file));
        }
        ASSERT_TRUE(zev_freetype::loadFont("mono", "fonts/DejaVuSansMono.ttf"));
        ASSERT_TRUE(zev_freetype::loadFont("sans", "fonts/DejaVuSans.ttf"));
        gHookCalls = 0;
    }
    void TearDown() override {
        // Takes off a hook that a test may have set, so that a later test starts with the font's
        // own fallback.
        platform::setRenderTextCallback(nullptr);
        EngineRig::TearDown();
    }
    // Renders once and turns the result into an Image. The bitmap belongs to the caller and is
    // freed here, so result.pixels must not be read after the return; tests use image instead. On
    // failure ok is false, image stays empty and nothing is freed.
    static Rendered render(const std::string& text, int32_t size = 20, int32_t maxWidth = 0, int32_t maxHeight = 0,
                           uint8_t truncate = 0, uint8_t align = 0, uint8_t pot = 0, uint32_t color = 0xFFFFFF,
                           const char* font = "mono") {
        Rendered out;
        TextRenderParams params;
        params.text = text.c_str();
        params.fontName = font;
        params.fontSize = size;
        params.maxWidth = maxWidth;
        params.maxHeight = maxHeight;
        params.truncate = truncate;
        params.alignment = align;
        params.powerOfTwo = pot;
        params.color = color;
        out.ok = zev_freetype::renderText(params, nullptr, 0, out.result);
        if (out.ok) {
            out.image = Image::fromRGBA(int32_t(out.result.bitmapWidth), int32_t(out.result.bitmapHeight),
                                        static_cast<const uint8_t*>(out.result.pixels));
            zev_free(out.result.pixels);
        }
        return out;
    }
    // The first column with ink in the rows [top, bottom).
    static int32_t firstInkColumn(const Image& image, int32_t top, int32_t bottom) {
        // Columns are the outer loop, so the first hit is the leftmost ink of the whole band and
        // not merely that of its top row. A band without ink gives -1.
        for (int32_t x = 0; x < image.width; ++x) {
            for (int32_t y = top; y < bottom; ++y) {
                if (image.at(x, y)[3] > 0) return x;
            }
        }
        return -1;
    }
};

// Parses each case and compares both the remaining text and the recorded ranges, whose indices
// count in the text after the tags are gone.
TEST(TextMarkupTest, TagsLeaveTheTextAndRecordTheirRanges) {
    struct Case {
        const char* text;
        const char* plain;
        std::vector<std::vector<int32_t>> attrs;  // kind, start, end, value (colour, size or rectangle width)
    };
    // A closed tag's end is inclusive: "you" in "Hi you!" is 3 to 5. An unclosed one runs to the
    // terminator's index, so "go" gives 0 to 2. Colours are stored with red in the low byte:
    // #FF8000 becomes 0x0080FF. A colour part that is too large is held at 255, giving 0x0201FF
    // for (999999999999999999999,1,2), whereas a size or rectangle out of range loses its whole
    // tag and records nothing.
    const Case cases[] = {
        {"Hi <clr:#FF8000>you</clr>!", "Hi you!", {{TextAttr::kColor, 3, 5, 0x0080FF}}},
        {"<clr:(0,255,0)>go", "go", {{TextAttr::kColor, 0, 2, 0x00FF00}}},
        {"<sz:30>big</sz> small", "big small", {{TextAttr::kSize, 0, 2, 30}}},
        {"a<rct:(20,16,4)>b", "a#b", {{TextAttr::kRect, 1, 1, 20}}},
        {"</clr>x", "x", {}},
        {"x < y", "x < y", {}},
        {"<clr:#00FF00>a<clr:#0000FF>b</clr>c</clr>", "abc", {{TextAttr::kColor, 0, 2, 0x00FF00}, {TextAttr::kColor, 1, 1, 0xFF0000}}},
        {"<sz:99999>big", "big", {}},
        {"<sz:0>big", "big", {}},
        {"<sz:-4>big", "big", {}},
        {"<sz:2048>big", "big", {{TextAttr::kSize, 0, 3, 2048}}},
        {"a<rct:(5000,16,4)>b", "ab", {}},
        {"a<rct:(20,-1,4)>b", "ab", {}},
        {"<clr:(999999999999999999999,1,2)>x", "x", {{TextAttr::kColor, 0, 1, 0x0201FF}}},
        {"<fnt:sans>f</fnt>", "f", {{TextAttr::kFont, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> cps = codePointsOf(c.text);
        std::vector<TextAttr> attrs;
        text_attr::parse(cps, attrs);
        EXPECT_EQ(textOf(cps), c.plain);
        // Has to stop the test on a mismatch, because the loop below indexes the expected list by
        // the parsed one's size.
        ASSERT_EQ(attrs.size(), c.attrs.size());
        for (size_t i = 0; i < attrs.size(); ++i) {
            EXPECT_EQ(attrs[i].kind, c.attrs[i][0]);
            EXPECT_EQ(attrs[i].start, c.attrs[i][1]);
            EXPECT_EQ(attrs[i].end, c.attrs[i][2]);
            // The last expected column means something different for each kind, so the matching
            // field is picked here. A font range has no number to compare and yields 0.
            const int32_t value = attrs[i].kind == TextAttr::kColor  ? int32_t(attrs[i].color)
                                  : attrs[i].kind == TextAttr::kSize ? attrs[i].size
                                  : attrs[i].kind == TextAttr::kRect ? attrs[i].width
                                                                     : 0;
            EXPECT_EQ(value, c.attrs[i][3]);
        }
    }
    // Later colours win where both apply.
    std::vector<uint32_t> cps = codePointsOf("<clr:#00FF00>a<clr:#0000FF>b</clr>c</clr>");
    std::vector<TextAttr> attrs;
    text_attr::parse(cps, attrs);
    const TextStyle base{nullptr, 10, 0};
    // Index 1 is "b", covered by both ranges, so the inner #0000FF wins and reads as 0xFF0000.
    // Index 2 is "c", which lies past the inner range's end of 1 and falls back to the outer
    // green.
    EXPECT_EQ(text_attr::styleAt(attrs, 1, base).color, 0xFF0000u);
    EXPECT_EQ(text_attr::styleAt(attrs, 2, base).color, 0x00FF00u);
}

TEST(TextMarkupTest, UnclosedTagsAreTakenOutUpToTheirValue) {
    // Collects the assertion messages of all the cases below, so that the single check after the
    // loop can compare their number and their order.
    support::AssertionCapture capture;
    struct Case {
        const char* text;
        const char* plain;
    };
    // What stays behind depends on how far the tag got. Without a closing brace or corner the
    // value remains as text, as with "30" or "1,2". With the brace found and only the corner
    // absent, the rectangle's value goes too, leaving "a".
    const Case cases[] = {{"<sz:30", "30"}, {"<fnt:x", "x"}, {"<clr:(1,2", "1,2"}, {"a<rct:(1,2,3)", "a"}, {"<rct:(1,2", "1,2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> cps = codePointsOf(c.text);
        std::vector<TextAttr> attrs;
        text_attr::parse(cps, attrs);
        EXPECT_EQ(textOf(cps), c.plain);
    }
    // Five cases give seven messages: a missing brace in the colour and rectangle tags is followed
    // by a second message for the missing corner.
    EXPECT_THAT(capture.take(), ::testing::ElementsAre("!\"Fail to find closing corner for Size attribute\"",
                                                       "!\"Fail to find closing corner for Font attribute\"",
                                                       "!\"Fail to find closing brace for Color attribute\"",
                                                       "!\"Fail to find closing corner for Color attribute\"",
                                                       "!\"Fail to find closing corner for Rect attribute\"",
                                                       "!\"Fail to find closing brace for Rect attribute\"",
                                                       "!\"Fail to find closing corner for Rect attribute\""));
}

TEST(TextDecodingTest, Utf8NeverPassesTheTerminator) {
    struct Case {
        std::string bytes;
        std::vector<uint32_t> codePoints;
    };
    // Complete sequences join their payload bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9. A sequence
    // cut off by the terminator yields 0 and ends the text, so "a\xC3" decodes to just 'a'. The
    // byte FF, which starts no sequence, comes through as its own value.
    const Case cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"a\xC3", {'a'}},
        {"\xE2\x82", {}},
        {"\xFF!", {0xFF, '!'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // An exact heap copy, so that a read past the terminator is caught.
        auto bytes = std::make_unique<char[]>(c.bytes.size() + 1);
        std::memcpy(bytes.get(), c.bytes.c_str(), c.bytes.size() + 1);
        std::vector<uint32_t> decoded;
        const char* cursor = bytes.get();
        while (const uint32_t cp = zev_freetype::decodeUtf8(cursor)) decoded.push_back(cp);
        EXPECT_EQ(decoded, c.codePoints);
        // The cursor must stay on the terminator once 0 has been returned, so another call gives 0
        // again and does not walk on.
        EXPECT_EQ(zev_freetype::decodeUtf8(cursor), 0u);
    }
}

TEST(TextRightToLeftTest, RunsAreReversedInPlace) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<uint32_t> out;
    };
    // Each run is reversed on its own, and spaces, line feeds, Latin letters and digits end a run
    // and keep their place. Two Hebrew words therefore have their letters turned round but do not
    // swap positions, and the terminator stays last.
    const Case cases[] = {
        {{0x5E9, 0x5DC, 0x5D5, 0x5DD, 0}, {0x5DD, 0x5D5, 0x5DC, 0x5E9, 0}},
        {{0x5D0, 0x5D1, ' ', 0x5D2, 0x5D3, 0}, {0x5D1, 0x5D0, ' ', 0x5D3, 0x5D2, 0}},
        {{'a', 0x5D0, 0x5D1, '\n', 0x5D2, 0x5D3, '1', 0}, {'a', 0x5D1, 0x5D0, '\n', 0x5D3, 0x5D2, '1', 0}},
        {{'a', 'b', 0}, {'a', 'b', 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> cps = c.in;
        text_layout::reverseRightToLeftRuns(cps);
        EXPECT_EQ(cps, c.out);
    }
}

TEST_F(TextTest, LinesBreakAtLineFeedsSpacesAndWithinLongWords) {
    const Rendered one = render("a");
    ASSERT_TRUE(one.ok);
    const uint32_t lineHeight = one.result.textHeight;
    // In the monospaced font one letter's width is the advance of them all, so expected widths can
    // be given in characters.
    const uint32_t charWidth = one.result.textWidth;
    struct Case {
        const char* text;
        int32_t maxWidth;
        uint32_t lines;
        uint32_t widthInChars;
    };
    // A trailing line feed opens no further line, but an empty line between two feeds counts. With
    // room for five characters, "abc def" breaks at the space, which adds nothing to the width of
    // 3. "abcdefghij" has no space and splits into five and five, so a line that fits exactly is
    // accepted.
    const Case cases[] = {
        {"ab\ncd", 0, 2, 2},
        {"ab\n", 0, 1, 2},
        {"ab\n\ncd", 0, 3, 2},
        {"abc def", int32_t(charWidth * 5), 2, 3},
        {"abcdefghij", int32_t(charWidth * 5), 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Rendered r = render(c.text, 20, c.maxWidth);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.result.textHeight, lineHeight * c.lines);
        EXPECT_EQ(r.result.textWidth, charWidth * c.widthInChars);
    }
}

TEST_F(TextTest, TruncationCutsWithDotsAndHeightShrinksTheFont) {
    const Rendered one = render("a");
    const int32_t charWidth = int32_t(one.result.textWidth);
    // Overflowing at the tenth character: its first six characters and "...".
    const Rendered cut = render("abcdefghijkl", 20, charWidth * 9 + 1, 0, 1);
    ASSERT_TRUE(cut.ok);
    // Six letters and three dots make nine characters, which fit the limit of nine widths plus one
    // pixel.
    EXPECT_EQ(cut.result.textWidth, render("abcdef...").result.textWidth);

    // The box is five pixels lower than the line at size 20, so only a smaller font can fit.
    const Rendered shrunk = render("abc", 20, 0, int32_t(one.result.textHeight) - 5);
    ASSERT_TRUE(shrunk.ok);
    EXPECT_LE(shrunk.result.textHeight, one.result.textHeight - 5);

    // No font size fits a height of one pixel, so shrinking runs out and the render fails. The
    // message names the size asked for, not the last one tried.
    const std::string log = support::logOf([] { EXPECT_FALSE(render("abc", 20, 0, 1).ok); });
    EXPECT_THAT(log, HasSubstr("textRenderer: Couldn't fit text in specified rect (0,1), font size is '20'"));
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(render("").ok); }),
                HasSubstr("textRenderer: no utf32 characters in string: ''"));
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(render("x", 20, 0, 0, 0, 0, 0, 0, "nofont").ok); }),
                HasSubstr("Couldn't find font 'nofont', must be loaded at first!"));
}

TEST_F(TextTest, AlphaIsCoverageInTheTextColourAndBitmapsRoundToPowersOfTwo) {
    // The colour parameter has red in its high byte: 0x3366CC must come out as the bytes 33, 66,
    // CC. That is the reverse of the order in which markup ranges store theirs.
    const Rendered r = render("Hg", 24, 0, 0, 0, 0, 1, 0x3366CC);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.result.bitmapWidth, 32u);
    EXPECT_EQ(r.result.bitmapHeight, 32u);
    int32_t opaque = 0;
    int32_t partial = 0;
    for (int32_t y = 0; y < r.image.height; ++y) {
        for (int32_t x = 0; x < r.image.width; ++x) {
            const uint8_t* p = r.image.at(x, y);
            // Only pixels with some coverage are held to the text colour.
            if (p[3] == 0) continue;
            EXPECT_EQ(p[0], 0x33);
            EXPECT_EQ(p[1], 0x66);
            EXPECT_EQ(p[2], 0xCC);
            (p[3] == 255 ? opaque : partial) += 1;
        }
    }
    // Both kinds must occur: full coverage inside the strokes and partial coverage at their edges,
    // which shows that alpha carries the antialiasing.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(partial, 0);
    ASSERT_TRUE(support::savePng(r.image, support::imageFolder() + "/TextTest_Hg.png"));
}

TEST_F(TextTest, CentredLinesStartHalfTheirSlackIn) {
    const Rendered r = render("mmmmm\nm", 20, 0, 0, 0, 1);
    ASSERT_TRUE(r.ok);
    const int32_t lineHeight = int32_t(r.result.textHeight / 2);
    const int32_t charWidth = int32_t(r.result.textWidth / 5);
    const int32_t first = firstInkColumn(r.image, 0, lineHeight);
    // The second line is four characters shorter than the first, so centring moves it in by two.
    // Both lines begin with the same letter, so the blank space left of its ink cancels out in the
    // difference.
    EXPECT_EQ(firstInkColumn(r.image, lineHeight, lineHeight * 2) - first, 2 * charWidth);
}

TEST_F(TextTest, GlyphsOfSizesAndFontsBeyondSevenAndFourBitsStayApart) {
    // The large glyph is drawn first on purpose. 130 and 2 are equal in their low seven bits (130
    // - 128 = 2), so a cache key that kept only those would hand the size 130 glyph to the second
    // render.
    const Rendered big = render("A", 130);
    ASSERT_TRUE(big.ok);
    const Rendered small = render("A", 2);
    ASSERT_TRUE(small.ok);
    EXPECT_LT(small.result.textHeight, 10u);
    EXPECT_GT(big.result.textHeight, 100u);
}

TEST_F(TextTest, OversizedMarkupIsRefused) {
    const Rendered plain = render("A", 20);
    // A refused size leaves the text at its base size, so the result matches the unmarked one. The
    // size 40 below shows that a valid tag does take effect.
    const Rendered marked = render("<sz:99999>A", 20);
    ASSERT_TRUE(marked.ok);
    EXPECT_EQ(marked.result.textWidth, plain.result.textWidth);
    EXPECT_EQ(marked.result.textHeight, plain.result.textHeight);
    const Rendered sized = render("<sz:40>A", 20);
    EXPECT_GT(sized.result.textHeight, plain.result.textHeight);
}

// The font's shrinking lays a text out again at each size: a text beyond 16,384 characters is refused at once.
TEST_F(TextTest, ATextBeyondTheLongestDrawnIsRefused) {
    EXPECT_TRUE(render(std::string(16384, 'a'), 20).ok);
    std::string log = support::logOf([] { EXPECT_FALSE(render(std::string(16385, 'a'), 20).ok); });
    EXPECT_THAT(log, HasSubstr("textRenderer: a text of more than 16384 characters is not drawn"));
    // Over four million characters at the largest size must be turned away by their count, before
    // any layout work.
    log = support::logOf([] { EXPECT_FALSE(render(std::string(4 << 20, 'a'), 2048).ok); });
    EXPECT_THAT(log, HasSubstr("is not drawn"));
    // A bitmap no texture takes is refused before its pixels are allocated.
    log = support::logOf([] { EXPECT_FALSE(render(std::string(400, 'a'), 40, INT32_MAX, INT32_MAX).ok); });
    EXPECT_THAT(log, HasSubstr("is larger than the 4096 drawn"));
}

// A glyph too tall or too wide for its box is shrunk one size at a time; the glyphs of the sizes that did not fit do
// not stay.
TEST_F(TextTest, ShrinkingKeepsTheGlyphCacheSmall) {
    // Starting at 1024 with a limit of 200 makes the renderer try many sizes, each of which needs
    // its own large glyph.
    const Rendered shrunk = render("W", 1024, 0, 200);
    ASSERT_TRUE(shrunk.ok);
    EXPECT_LE(shrunk.result.textHeight, 200u);
    const Rendered narrowed = render("W", 1024, 500, 0);
    ASSERT_TRUE(narrowed.ok);
    EXPECT_LE(narrowed.result.textWidth, 500u);
    // At most the cache's 8 MiB and the glyphs of the last attempt (without the trim: about 300 MiB).
    EXPECT_LT(glyph_cache::bytes(), size_t(9) << 20);
}

int64_t gClockNow = 0;
int64_t gClockStep = 0;
// Time moves only when it is read, by one step each time, so a deadline amounts to a number of
// reads and the test does not depend on the machine's speed.
int64_t steppingClock() { return gClockNow += gClockStep; }

// The script passes no arguments, so the parameters reach the render through this global. Its text
// pointer borrows the case's string, which must outlive the call.
TextRenderParams gScriptText;

// A script's text render: true when the text was drawn.
int renderForScript(lua_State* L) {
    TextRenderResult result;
    const bool drawn = zev_freetype::renderText(gScriptText, nullptr, 0, result);
    // The pixels are handed over only when the text was drawn; otherwise result.pixels is not
    // used.
    zev_free(drawn ? result.pixels : nullptr);
    lua_pushboolean(L, drawn);
    return 1;
}

// A text laid out for a script reads the script call's deadline, on a clock that moves on at every read: the call's
// texts are drawn while it is in time; one whose shrinking runs past the deadline is refused with a line at once, and
// the call is stopped at its next instructions. Outside a call (the engine's own texts) nothing is stopped.
TEST_F(TextTest, ALayoutForAScriptEndsAtItsCallsDeadline) {
    settings::set(settings::siScriptTimeLimit, "20");
    settings::set(settings::siScriptFrameBudget, "250");
    gClockNow = 0;
    gClockStep = 1000000;
    // The clock is replaced before the state is created and stays in place until that state has
    // been closed.
    luaLimits::setClock(steppingClock);
    lua_State* L = luaLimits::newState();
    ASSERT_NE(L, nullptr);
    luaLimits::startFrame();
    lua_register(L, "render", renderForScript);
    struct Case {
        const char* name;
        std::string text;
        int32_t size;
        int32_t maxWidth;
        int32_t maxHeight;
        uint8_t truncate;
        bool inCall;
        bool drawn;
    };
    // None of these tags is closed, so each range runs to the end of the text and the nth letter
    // lies in n ranges. Over 1000 letters that makes 500,500 pairs of letter and range, a heavy
    // load for such a short text.
    std::string marked;
    for (int i = 0; i < 1000; ++i) marked += "<clr:#FF0000>a";
    const Case cases[] = {
        {"a short text", "Hello", 20, 0, 0, 0, true, true},
        {"a long text that fits at once", std::string(2000, 'a'), 12, 0, 0, 0, true, true},
        {"a long text at the largest size", std::string(400, 'a'), 2048, 0, 0, 0, true, false},
        {"truncated at the largest size", std::string(400, 'a'), 2048, 0, 0, 1, true, false},
        {"a wide glyph shrunk to a narrow box", "W", 400, 40, 0, 0, true, false},
        {"a text whose every letter is marked", marked, 100, 300, 300, 0, true, false},
        {"a wide glyph outside a call", "W", 400, 40, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScriptText = TextRenderParams();
        gScriptText.text = c.text.c_str();
        gScriptText.fontName = "mono";
        gScriptText.fontSize = c.size;
        gScriptText.maxWidth = c.maxWidth;
        gScriptText.maxHeight = c.maxHeight;
        gScriptText.truncate = c.truncate;
        // Called straight from here and not through callLuaProtected, so no script call is
        // running. The same wide glyph that is refused within a call is drawn to the end.
        if (!c.inCall) {
            lua_settop(L, 0);
            renderForScript(L);
            EXPECT_EQ(lua_toboolean(L, -1) != 0, c.drawn);
            continue;
        }
        luaLimits::startFrame();
        lua_settop(L, 0);
        int status = 0;
        const std::string log = support::logOf([&] {
            // A refused render returns false and raises no error, so the assignment still takes
            // place. The loop after it gives the limiter further instructions at which to stop the
            // call.
            ASSERT_EQ(luaL_loadstring(L, "drawn = render() for i = 1, 200 do end"), 0);
            status = callLuaProtected(L, 0, 0);
        });
        // The error is copied before the stack is cleared, since the Lua string may be collected
        // once it is off the stack.
        const std::string error = status != 0 && lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        // The global survives a stopped call, so the render's answer can be read even when the
        // chunk ended in an error.
        lua_getglobal(L, "drawn");
        EXPECT_EQ(lua_toboolean(L, -1) != 0, c.drawn);
        lua_pop(L, 1);
        const luaLimits::CallTimes call = luaLimits::lastCall(L);
        if (c.drawn) {
            EXPECT_LT(call.end, call.deadline);
            EXPECT_EQ(status, 0) << error;
            continue;
        }
        EXPECT_THAT(log, HasSubstr("was stopped: its script call ran past its deadline"));
        EXPECT_THAT(error, HasSubstr("ran past its time limit of 20 ms"));
        // The layout reads the clock every few thousand units of its work: one read past the deadline ends it.
        EXPECT_LE(call.end, call.deadline + 3 * gClockStep);
    }
    // The state is closed while the stepping clock is still set; then the clock and both limits
    // are cleared, so that they do not reach other tests.
    luaLimits::closeState(L);
    luaLimits::setClock(nullptr);
    settings::set(settings::siScriptTimeLimit, nullptr);
    settings::set(settings::siScriptFrameBudget, nullptr);
}

TEST_F(TextTest, MissingGlyphIsAQuestionMarkWithoutTheHookAndThePlatformsGlyphWithIt) {
    const std::string missing = "\xF4\x8F\xBF\xBD";  // U+10FFFD, in no font
    const Rendered question = render("?");
    const std::string log = support::logOf([&] {
        const Rendered fallback = render(missing);
        ASSERT_TRUE(fallback.ok);
        // With a tolerance of 0 the fallback must equal a rendered "?" in every pixel. The log
        // gives the code point in decimal: 0x10FFFD is 1114109.
        EXPECT_TRUE(support::imagesMatch(fallback.image, question.image, 0, "question_mark"));
    });
    EXPECT_THAT(log, HasSubstr("can't draw glyph(charCode = 1114109), insert undefined symbol!"));

    // The same code point has just been drawn as a question mark, and the hook must still be asked
    // for it now.
    platform::setRenderTextCallback(redBlockGlyph);
    const Rendered drawn = render("a" + missing, 20);
    ASSERT_TRUE(drawn.ok);
    // The font has the "a", so only the missing character reaches the hook, which receives it as
    // its original UTF-8 bytes.
    EXPECT_EQ(gHookCalls, 1);
    EXPECT_EQ(gHookText, missing);
    int32_t red = 0;
    for (int32_t y = 0; y < drawn.image.height; ++y) {
        for (int32_t x = 0; x < drawn.image.width; ++x) red += drawn.image.rgba(x, y) == 0xff0000ff;
    }
    // The rest of the text is white, so pure red can come only from the hook's 3 x 5 block,
    // unscaled and unblended.
    EXPECT_EQ(red, 15);
}

TEST_F(TextTest, InlineRectanglesAreReportedWhereTheyStand) {
    const Rendered one = render("a");
    const Rendered r = render("a<rct:(20,16,4)>b");
    ASSERT_TRUE(r.ok);
    // The list is not tied to a result, so it is read right after the render that filled it.
    const std::vector<zev_freetype::TextRect>& rects = zev_freetype::getRectList();
    ASSERT_EQ(rects.size(), 1u);
    // The rectangle starts after one letter's advance and itself advances the line by its width of
    // 20, hence two letters plus 20 in total.
    EXPECT_EQ(rects[0].x, int32_t(one.result.textWidth));
    EXPECT_EQ(rects[0].width, 20);
    EXPECT_EQ(rects[0].height, 16);
    EXPECT_EQ(r.result.textWidth, 2 * one.result.textWidth + 20);
}

// Adds a GL context to the text fixture, created after the engine is up and destroyed before the
// engine goes down, so that textures can be made in between.
class TextTextureTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        rig = std::make_unique<support::GlRig>(64, 64);
        ASSERT_TRUE(rig->ok());
    }
    void TearDown() override {
        rig.reset();
        TextTest::TearDown();
    }
    std::unique_ptr<support::GlRig> rig;
};

TEST_F(TextTextureTest, MaterialWithTextShowsOnlyTheTextOfItsTexture) {
    Material* material = Material::createMaterialWithText("Hello", false, 0, "sans", 20, 0xFFFFFF, 0, 0, 0);
    ASSERT_NE(material, nullptr);
    Texture* texture = material->getTexture();
    EXPECT_THAT(texture->getName(), ::testing::StartsWith("_txt_"));
    // Rendered with power-of-two rounding, which the texture's width must match. The rounding
    // leaves unused space on the right and at the bottom, so the material's texture coordinates
    // end at text size divided by bitmap size and not at 1.
    const Rendered direct = render("Hello", 20, 0, 0, 0, 0, 1, 0xFFFFFF, "sans");
    EXPECT_EQ(texture->getWidth(), direct.result.bitmapWidth);
    EXPECT_FLOAT_EQ(material->getUMax(), float(direct.result.textWidth) / float(texture->getWidth()));
    EXPECT_FLOAT_EQ(material->getVMax(), float(direct.result.textHeight) / float(texture->getHeight()));
    material->release();
    EXPECT_EQ(Material::createMaterialWithText("", false, 0, "sans", 20, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(Material::createMaterialWithText("x", false, 0, "nofont", 20, 0, 0, 0, 0), nullptr);
    // Releasing the material must release its texture as well, and the two refused creations must
    // not leave one registered.
    EXPECT_EQ(texture_registry::getCount(), 0u);
}

TEST_F(TextTextureTest, TextRenderBufferGrowsOnceForALargerText) {
    TextRenderParams params;
    params.text = "WWWWWWWWWWWWWWWWWWWW";
    params.fontName = "sans";
    params.fontSize = 100;
    params.powerOfTwo = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    Texture* first = nullptr;
    const std::string log = support::logOf([&] { first = Texture::renderText(params, &width, &height); });
    // The buffer has to start at 524,288 bytes for this line to match. A width above 1024 rounds
    // up to at least 2048, and at 4 bytes a pixel 64 rows of that already fill it, so this taller
    // text needs more.
    EXPECT_THAT(log, HasSubstr("Text render buffer was enlarged from 524288 to"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getError(), teOK);
    EXPECT_GT(width, 1024u);
    Texture* second = nullptr;
    // The enlarged buffer is kept, so the same text rendered again must not report any growth.
    EXPECT_THAT(support::logOf([&] { second = Texture::renderText(params, &width, &height); }),
                ::testing::Not(HasSubstr("enlarged")));
    ASSERT_NE(second, nullptr);
    first->release();
    second->release();
}

}  // namespace
