/*
 * Draws short texts through host::renderText and checks the returned bitmap: its size, its
 * premultiplied colour and the effect of each option. Most tests build parameters with request and
 * draw with render, which lets the renderer allocate the pixels, turns them into an image and
 * frees them. Options are judged by comparing two renderings of the same text, so few sizes are
 * fixed in the tests. Tests that call the renderer directly cover refusals, the caller's own
 * buffer and the shell's variant, renderShellText, which accepts font names that renderText
 * refuses.
 */
#include "ZEVEngine/ios/app/text/platform_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/gl/image.h"
#include "tests/support/log_capture.h"

namespace {

constexpr const char* kFont = "DejaVu Sans";

// Only pointers are stored, so the text must outlive the returned parameters. Fields not set here
// stay zero, which leaves truncation, underline, wide text and power-of-two sides off.
TextRenderParams request(const void* text, uint32_t fontSize, int32_t maxWidth = 512, int32_t maxHeight = 512) {
    TextRenderParams params{};
    params.text = text;
    params.maxWidth = maxWidth;
    params.fontName = kFont;
    params.fontSize = fontSize;
    params.color = 0x3366cc;
    params.maxHeight = maxHeight;
    return params;
}

// One rendering into a block of its own; the pixels as a picture.
struct Rendered {
    bool ok = false;
    TextRenderResult result{};
    support::Image image;
};

Rendered render(const TextRenderParams& params) {
    Rendered out;
    // With no buffer given, the renderer allocates the pixels and the caller has to free them.
    out.ok = host::renderText(&params, nullptr, 0, &out.result);
    if (!out.ok) return out;
    out.image = support::Image::fromRGBA(static_cast<int32_t>(out.result.bitmapWidth),
                                         static_cast<int32_t>(out.result.bitmapHeight),
                                         static_cast<const uint8_t*>(out.result.pixels));
    // After this result.pixels points to freed memory; users of Rendered may read the sizes in
    // result but must take pixels from image.
    zev_free(out.result.pixels);
    return out;
}

uint32_t maxAlpha(const support::Image& image) {
    uint32_t alpha = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. An image
    // without pixels gives 0.
    for (size_t i = 3; i < image.pixels.size(); i += 4) alpha = std::max<uint32_t>(alpha, image.pixels[i]);
    return alpha;
}

TEST(PlatformTextTest, GlyphThatNoNamedFontHasComesFromAFallbackFont) {
    const char text[] = "\xe3\x81\x82";  // U+3042
    const Rendered r = render(request(text, 24));
    ASSERT_TRUE(r.ok);
    EXPECT_GT(r.result.textWidth, 10u);
    // The subtraction is unsigned, so a bitmap narrower than its text would wrap to a huge number
    // and fail as well.
    EXPECT_LE(r.result.bitmapWidth - r.result.textWidth, 1u);
    EXPECT_EQ(r.result.bitmapHeight, r.result.textHeight + 1) << "the height plus 0.01, rounded up";
    EXPECT_EQ(r.result.bufferSize, r.result.bitmapWidth * r.result.bitmapHeight * 4);
    EXPECT_EQ(r.result.format, 0);
    EXPECT_EQ(maxAlpha(r.image), 255u);
    // Premultiplied: no channel above the alpha, the colour's own at full coverage.
    bool premultiplied = true;
    for (size_t i = 0; i < r.image.pixels.size(); i += 4) {
        const uint8_t* p = &r.image.pixels[i];
        premultiplied = premultiplied && p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3];
        // The colour can be compared exactly only at full coverage, where premultiplying changes
        // nothing. The check of the highest alpha above makes sure that such a pixel exists.
        if (p[3] == 255) EXPECT_EQ((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2], 0x3366ccu);
    }
    EXPECT_TRUE(premultiplied);
    support::savePng(r.image, support::imageFolder() + "/platform_text_u3042.png");
}

TEST(PlatformTextTest, TallTextShrinksOrIsCut) {
    // 600 characters, far more than fit into 300 by 500 points at size 30.
    std::string text;
    for (int i = 0; i < 120; ++i) text += "word ";
    // Without truncation the font shrinks to the first size at which the text is 500 points high or less.
    TextRenderParams shrink = request(text.c_str(), 30, 300, 500);
    const Rendered shrunk = render(shrink);
    ASSERT_TRUE(shrunk.ok);
    EXPECT_LE(shrunk.result.textHeight, 500u);
    uint32_t size = 30;
    Rendered atSize;
    // Finds the expected size independently: a maximum height of 0 sets no limit, so each size is
    // drawn in full until one is at most 500 high. The break leaves size at the one that fits.
    for (; size > 1; --size) {
        TextRenderParams plain = request(text.c_str(), size, 300, 0);
        atSize = render(plain);
        if (atSize.result.textHeight <= 500) break;
    }
    // Guards against a text that fitted from the start, for which the comparison below would say
    // nothing about shrinking.
    EXPECT_LT(size, 30u);
    EXPECT_EQ(shrunk.result.textHeight, atSize.result.textHeight) << "drawn at size " << size;
    EXPECT_EQ(shrunk.result.textWidth, atSize.result.textWidth);

    // With it the size stays and the lines that fit 500 points are kept.
    TextRenderParams cut = request(text.c_str(), 30, 300, 500);
    cut.truncate = 1;
    const Rendered truncated = render(cut);
    const Rendered oneLine = render(request("word", 30));
    ASSERT_TRUE(truncated.ok && oneLine.ok);
    const uint32_t lineHeight = oneLine.result.textHeight;
    EXPECT_LE(truncated.result.textHeight, 500u);
    EXPECT_GT(truncated.result.textHeight + lineHeight + 1, 500u);
    support::savePng(truncated.image, support::imageFolder() + "/platform_text_truncated.png");
}

TEST(PlatformTextTest, PowerOfTwoSides) {
    TextRenderParams params = request("Hello, platform text", 14);
    const Rendered plain = render(params);
    params.powerOfTwo = 1;
    const Rendered rounded = render(params);
    ASSERT_TRUE(plain.ok && rounded.ok);
    // Gives the smallest power of two not below v: 150 becomes 256, 128 stays 128. v must not
    // exceed 2^31, or p would shift to 0 and the loop would not end.
    auto nextPowerOfTwo = [](uint32_t v) {
        uint32_t p = 1;
        while (p < v) p <<= 1;
        return p;
    };
    EXPECT_EQ(rounded.result.bitmapWidth, nextPowerOfTwo(plain.result.bitmapWidth));
    EXPECT_EQ(rounded.result.bitmapHeight, nextPowerOfTwo(plain.result.bitmapHeight));
    // Only the bitmap grows; the reported text size stays, so callers can still tell the used part
    // from the padding.
    EXPECT_EQ(rounded.result.textWidth, plain.result.textWidth);
    EXPECT_EQ(rounded.result.bufferSize, rounded.result.bitmapWidth * rounded.result.bitmapHeight * 4);
}

TEST(PlatformTextTest, RefusalsLeaveTheResultUntouched) {
    TextRenderResult result{};
    // A marker value that must survive all the refusals below, including the one for the unknown
    // font.
    result.textWidth = 77;
    const TextRenderParams empty = request("", 24);
    EXPECT_FALSE(host::renderText(&empty, nullptr, 0, &result));
    EXPECT_FALSE(host::renderText(nullptr, nullptr, 0, &result));
    EXPECT_FALSE(host::renderText(&empty, nullptr, 0, nullptr));
    TextRenderParams unknown = request("abc", 24);
    unknown.fontName = "NoSuchFontAnywhere";
    const std::string log = support::logOf([&] { EXPECT_FALSE(host::renderText(&unknown, nullptr, 0, &result)); });
    EXPECT_NE(log.find("Couldn't create font for rendering text (NoSuchFontAnywhere, 24)"), std::string::npos);
    EXPECT_EQ(result.textWidth, 77u);
}

// The loading caption asks for "Courier", which the machine need not have under that name: the engine's hook
// refuses it (logged once, not on every frame that asks), while the shell's own text takes the nearest face.
TEST(PlatformTextTest, TheShellsOwnTextTakesAFaceTheMachineHasAndARefusalIsLoggedOnce) {
    TextRenderParams unknown = request("Loading 42%", 28);
    // No other test here uses this name. As a refusal is logged once, a name that was refused
    // earlier could leave this log without the line.
    unknown.fontName = "NoSuchFaceForTheShell";
    TextRenderResult result{};
    const std::string log = support::logOf([&] {
        for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(host::renderText(&unknown, nullptr, 0, &result));
    });
    const std::string line = "Couldn't create font for rendering text (NoSuchFaceForTheShell, 28)";
    ASSERT_NE(log.find(line), std::string::npos);
    // Searching again from one character after the first hit finds a second copy if there is one.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;

    // The first name was refused by renderText just above, so drawing it here also shows that an
    // earlier refusal does not bind the shell's variant.
    for (const char* name : {"NoSuchFaceForTheShell", "Courier", "sans-serif"}) {
        TextRenderParams shell = request("Loading 42%", 28);
        shell.fontName = name;
        const std::string shellLog = support::logOf([&] {
            ASSERT_TRUE(host::renderShellText(&shell, nullptr, 0, &result)) << name;
            const support::Image image = support::Image::fromRGBA(static_cast<int32_t>(result.bitmapWidth),
                                                                  static_cast<int32_t>(result.bitmapHeight),
                                                                  static_cast<const uint8_t*>(result.pixels));
            EXPECT_GT(result.textWidth, 100u) << name;
            EXPECT_GT(maxAlpha(image), 200u) << name << ": the text is drawn";
            zev_free(result.pixels);
        });
        EXPECT_EQ(shellLog.find("[!!!ERROR!!!]"), std::string::npos) << name << ": " << shellLog;
    }
}

TEST(PlatformTextTest, CallersBufferIsUsedWhenLargeEnough) {
    const TextRenderParams params = request("Buffer", 20);
    const Rendered measured = render(params);
    ASSERT_TRUE(measured.ok);
    const uint32_t needed = measured.result.bitmapWidth * measured.result.bitmapHeight * 4;
    // Filled with a value that clear pixels do not have, so any byte the renderer failed to write
    // shows up in the comparison below.
    std::vector<uint8_t> exact(needed, 0xee);
    TextRenderResult result{};
    ASSERT_TRUE(host::renderText(&params, exact.data(), needed, &result));
    EXPECT_EQ(result.pixels, exact.data());
    EXPECT_EQ(result.bufferSize, needed);
    EXPECT_EQ(std::memcmp(exact.data(), measured.image.pixels.data(), needed), 0);

    // One byte too few is not an error: the renderer allocates a block of its own instead. Callers
    // must compare result.pixels with their buffer to know whether there is something to free.
    std::vector<uint8_t> small(needed - 1);
    ASSERT_TRUE(host::renderText(&params, small.data(), needed - 1, &result));
    EXPECT_NE(result.pixels, small.data());
    EXPECT_EQ(result.bufferSize, needed);
    zev_free(result.pixels);
}

TEST(PlatformTextTest, InvalidCharactersAreSpacesAndWideTextIsTheSame) {
    const Rendered spaced = render(request("a b", 24));
    // The three bytes are the UTF-8 form of the lone surrogate U+D800, which is no valid
    // character. They become one space and not three. The literal is split because "\x80b" would
    // be read as a single, longer hex escape.
    const Rendered surrogate = render(request("a\xed\xa0\x80" "b", 24));
    ASSERT_TRUE(spaced.ok && surrogate.ok);
    EXPECT_TRUE(support::imagesMatch(surrogate.image, spaced.image, 0, "surrogate_is_space"));

    // Wide text is an array of 32-bit codes that ends with 0. It holds the same invalid code as
    // the bytes above, so both forms must give the same picture.
    const uint32_t wide[] = {'a', 0xD800, 'b', 0};
    TextRenderParams params = request(wide, 24);
    // The text pointer is untyped; this flag alone tells the renderer to read 32-bit codes instead
    // of bytes.
    params.wide = 1;
    const Rendered fromWide = render(params);
    ASSERT_TRUE(fromWide.ok);
    EXPECT_TRUE(support::imagesMatch(fromWide.image, spaced.image, 0, "wide_text"));
}

TEST(PlatformTextTest, UnderlineAddsABarWithoutGrowingTheBitmap) {
    TextRenderParams params = request("Underlined", 24);
    const Rendered plain = render(params);
    params.underline = 2;
    const Rendered underlined = render(params);
    ASSERT_TRUE(plain.ok && underlined.ok);
    EXPECT_EQ(underlined.result.bitmapWidth, plain.result.bitmapWidth);
    EXPECT_EQ(underlined.result.bitmapHeight, plain.result.bitmapHeight);
    std::vector<int32_t> barRows;
    // Collects the rows in which the two pictures differ anywhere. With an underline of 2 these
    // must be exactly two neighbouring rows, so the glyphs themselves have not moved.
    for (int32_t y = 0; y < plain.image.height; ++y) {
        bool differs = false;
        for (int32_t x = 0; x < plain.image.width; ++x) differs = differs || plain.image.rgba(x, y) != underlined.image.rgba(x, y);
        if (differs) barRows.push_back(y);
    }
    ASSERT_EQ(barRows.size(), 2u);
    EXPECT_EQ(barRows[1], barRows[0] + 1);
    // The bar spans the full text width and is opaque: the requested colour 0x3366cc followed by
    // alpha 0xff.
    for (int32_t x = 0; x < static_cast<int32_t>(underlined.result.textWidth); ++x)
        EXPECT_EQ(underlined.image.rgba(x, barRows[0]), 0x3366ccffu) << x;
    support::savePng(underlined.image, support::imageFolder() + "/platform_text_underline.png");
}

}  // namespace
