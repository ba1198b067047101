// Textures of the OpenGL ES back-end: the registry, formats and errors, uploads read back as pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/scene.h"

namespace {

using support::Image;

class TextureTest : public support::AssertionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok());
        // Made here and not as a plain member, because it may only be built once the rig is known
        // to work.
        drawer = std::make_unique<support::SceneDrawer>();
        ASSERT_TRUE(drawer->ok());
    }
    void TearDown() override {
        drawer.reset();
        // The textures are released while the GL context still exists: the rig is a member and is
        // destroyed only after TearDown.
        for (Texture* texture : textures) texture->release();
    }
    // Takes over the caller's reference, which TearDown releases. Null is passed through without
    // being recorded, so creation calls that are expected to fail can be wrapped too.
    Texture* keep(Texture* texture) {
        if (texture) textures.push_back(texture);
        return texture;
    }
    // A registered texture made from pixels of the caller's exact size.
    Texture* fromPixels(const char* name, uint32_t format, uint32_t width, uint32_t height,
                        const std::vector<uint8_t>& pixels) {
        Texture* texture = createTexture(name);
        if (!texture) return nullptr;
        // A heap copy of exactly the given size, so that a read past it is caught.
        auto* exact = static_cast<uint8_t*>(std::malloc(pixels.size()));
        std::memcpy(exact, pixels.data(), pixels.size());
        // Errors of createImpl stay in the texture, which is registered below regardless, so
        // callers check getError and not just for null.
        texture->createImpl(format, width, height, exact, uint32_t(pixels.size()));
        // Freed right after the upload, so a texture that held on to the pointer would be caught
        // as well.
        std::free(exact);
        return keep(addTexture(texture));
    }
    // The texture drawn over the whole frame, replacing what is there.
    Image drawWhole(const char* name) {
        // bmReplace writes the texture's alpha into the frame instead of blending with it, and the
        // white colour leaves the texels as they are. The frame can therefore be compared with the
        // texture's own contents.
        return drawer->drawFrame(rig, {"", {{0, 0, float(rig.view().getFramebufferWidth()),
                                              float(rig.view().getFramebufferHeight()), 0xffffffff, bmReplace,
                                              0xffffffff, name}}});
    }
    std::string logOf(void (*action)(TextureTest&)) {
        logCapture.start();
        action(*this);
        return logCapture.take();
    }

    // Declared before the drawer, so it is built first and destroyed last. A 128 x 64 texture
    // covers the frame with one texel per pixel, which allows comparisons with no tolerance.
    support::GlRig rig{128, 64};
    std::unique_ptr<support::SceneDrawer> drawer;
    std::vector<Texture*> textures;
};

TEST_F(TextureTest, NamesUpTo63CharactersUniqueAndAtMost2048Textures) {
    struct Case {
        std::string name;
        bool made;
        const char* log;
    };
    // The order matters: the third row repeats the name that the first one registered. 63
    // characters is the longest name accepted.
    const Case cases[] = {
        {std::string(63, 'n'), true, nullptr},
        {std::string(64, 'n'), false, "Fail to create texture! Texture name is invalid!"},
        {std::string(63, 'n'), false, "already exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        logCapture.start();
        Texture* texture = keep(Texture::create(tfRGBA8888, 2, 2, 0xff0000ff, c.name.c_str()));
        const std::string log = logCapture.take();
        EXPECT_EQ(texture != nullptr, c.made);
        if (c.log) EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    // The duplicate left the first one as it was.
    EXPECT_EQ(Texture::get(std::string(63, 'n').c_str()), textures[0]);
    EXPECT_EQ(textures[0]->getError(), teOK);
    // A generated name for an empty one.
    Texture* unnamed = keep(Texture::create(tfRGBA8888, 2, 2, 0, ""));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(std::string(unnamed->getName()).rfind("_tex_", 0), 0u);

    // The names are unique because textures grows with each round, giving t2, t3 and so on. The
    // assertion inside the loop ends the test if a creation fails; otherwise the count would stay
    // put and the loop would never end.
    while (texture_registry::getCount() < Texture::kMaxTextures) {
        ASSERT_NE(keep(Texture::create(tfRGBA8888, 1, 1, 0, ("t" + std::to_string(textures.size())).c_str())), nullptr);
    }
    logCapture.start();
    EXPECT_EQ(Texture::create(tfRGBA8888, 1, 1, 0, "one_more"), nullptr);
    EXPECT_NE(logCapture.take().find("Fail to create texture! Max number of  textures reached!"),
              std::string::npos);
    // Sorted by name.
    for (uint32_t i = 1; i < texture_registry::getCount(); ++i) {
        // Strictly less, so the check covers both the order and the uniqueness of the names.
        EXPECT_LT(std::strcmp(texture_registry::getAt(i - 1)->getName(), texture_registry::getAt(i)->getName()), 0);
    }
}

TEST_F(TextureTest, FormatErrorsAndSizes) {
    // 8 x 8 pixels at 4 bits are 32 bytes. The size is right for both the PVRTC4 and the ETC1 row,
    // so neither can fail for too little data.
    const std::vector<uint8_t> pvrtc(8 * 8 / 2, 0x55);
    const std::vector<uint8_t> pvrtcNotSquare(100 * 60 / 2, 0x55);
    struct Case {
        const char* name;
        Texture* texture;
        int32_t error;
    };
    // All the textures are made before the first check. The 8 x 8 PVRTC image passes the engine's
    // own checks and is refused by GL, hence teAPIError, while the 100 x 60 one is stopped
    // earlier. 60000 x 60000 x 4 is 14.4 billion bytes, which does not fit 32 bits, so the
    // dimensions must be checked on their own. The last row gives 60 bytes where 4 x 4 x 4 needs
    // 64.
    const Case cases[] = {
        {"compressed create", keep(Texture::create(tfPVRTC4, 8, 8, 0, "pvr_fill")), teInvalidFormat},
        {"format beyond the table", keep(Texture::create(numFormats, 8, 8, 0, "no_format")), teInvalidFormat},
        {"PVRTC on Mesa", fromPixels("pvr_upload", tfPVRTC4, 8, 8, pvrtc), teAPIError},
        {"PVRTC not a power of two", fromPixels("pvr_npot", tfPVRTC4, 100, 60, pvrtcNotSquare), teNotPowerOfTwo},
        {"ETC1 refused", fromPixels("etc", tfETC1, 8, 8, pvrtc), teInvalidFormat},
        {"zero width", keep(Texture::create(tfRGBA8888, 0, 4, 0, "zero")), teInvalidParam},
        {"beyond 2048", keep(Texture::create(tfRGBA8888, 4096, 4, 0, "wide")), teInvalidParam},
        {"far beyond any limit", keep(Texture::create(tfRGBA8888, 60000, 60000, 0, "huge")), teInvalidParam},
        {"fewer bytes than pixels", fromPixels("short", tfRGBA8888, 4, 4, std::vector<uint8_t>(60)), teInvalidParam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.texture, nullptr);
        EXPECT_EQ(c.texture->getError(), c.error);
        // Registered whatever the error.
        EXPECT_EQ(Texture::get(c.texture->getName()), c.texture);
    }
    EXPECT_STREQ(Texture::getErrorName(teAPIError), "API error");
    EXPECT_STREQ(Texture::getErrorName(99), "Unknown error!");
    EXPECT_EQ(Texture::getBitsPerPixel(tfRGB888), 24u);
    EXPECT_TRUE(Texture::isCompressed(tfPVRTC2));
    // An unknown format asserts and still returns 0. The assertion is collected on the next line,
    // where it must be the only one so far.
    EXPECT_EQ(Texture::getBitsPerPixel(numFormats), 0u);
    EXPECT_EQ(asserts.take(), Texts{"format < numFormats"});
    EXPECT_GE(Texture::getMaxTextureSize(), 2048u);

    Texture* twice = keep(Texture::create(tfRGBA8888, 2, 2, 0, "twice"));
    // A texture can be filled by createImpl only once. The data is valid here, so the error comes
    // from the state alone.
    twice->createImpl(tfRGBA8888, 2, 2, std::vector<uint8_t>(16).data(), 16);
    EXPECT_EQ(twice->getError(), teInvalidState);
}

TEST_F(TextureTest, ImageOf100By60IsReadBackAs128By64ZeroPadded) {
    std::vector<uint8_t> pixels(100 * 60 * 4);
    // Every pixel carries its own position, so a wrong row length or offset shows up. Pixel 205 is
    // x = 5, y = 2 and gets red 10 and green 8. The largest values, 198 and 236, still fit a byte.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t pixel = i / 4;
        pixels[i] = uint8_t(pixel % 100 * 2);
        pixels[i + 1] = uint8_t(pixel / 100 * 4);
        pixels[i + 2] = 0x80;
        pixels[i + 3] = 0xff;
    }
    Texture* texture = fromPixels("padded", tfRGBA8888, 100, 60, pixels);
    ASSERT_EQ(texture->getError(), teOK);
    // Each side is rounded up to a power of two, 100 to 128 and 60 to 64, and the texture reports
    // the padded size.
    EXPECT_EQ(texture->getWidth(), 128u);
    EXPECT_EQ(texture->getHeight(), 64u);
    Image expected(128, 64, 0x00000000);
    for (int32_t y = 0; y < 60; ++y) {
        // Source rows are 100 pixels long and the expected image's 128, so rows are copied one at
        // a time. The right 28 columns and the lowest 4 rows stay transparent black.
        for (int32_t x = 0; x < 100; ++x) std::memcpy(expected.at(x, y), &pixels[(size_t(y) * 100 + size_t(x)) * 4], 4);
    }
    EXPECT_TRUE(support::imagesMatch(drawWhole("padded"), expected, 0, "padded"));
}

TEST_F(TextureTest, FillColoursKeepEachFormatsChannelOrder) {
    // 0x80402010: formats 0 and 2 read red from the low byte, formats 1 and 3 from the high bytes.
    struct Case {
        uint32_t format;
        uint32_t rgba;
    };
    // In RGB 5-6-5 the red 0x40 is cut to 8 of 31 and comes back as 8 * 255 / 31, about 66 or
    // 0x42; green and blue come back as 0x20 and 0x10. In RGBA 4-4-4-4 the digits 8, 4, 2, 1
    // double into 88, 44, 22, 11. Formats without alpha read back as ff.
    const Case cases[] = {{tfRGBA8888, 0x10204080}, {tfRGBA4444, 0x88442211}, {tfRGB888, 0x102040ff},
                          {tfRGB565, 0x422010ff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string name = "fill_" + std::to_string(c.format);
        keep(Texture::create(c.format, 8, 8, 0x80402010, name.c_str()));
        const Image actual = drawWhole(name.c_str());
        // The tolerance of 1 allows for rounding when the short channels are expanded to 8 bits.
        EXPECT_TRUE(support::imagesMatch(actual, Image(128, 64, c.rgba), 1, name));
    }
    // Low 24 bits zero in RGB 5-6-5 give black; a fill of 0 zeroes any format.
    keep(Texture::create(tfRGB565, 8, 8, 0xff000000, "fill_565_black"));
    EXPECT_EQ(drawWhole("fill_565_black").rgba(5, 5), 0x000000ffu);
    keep(Texture::create(tfRGBA4444, 8, 8, 0, "fill_zero"));
    EXPECT_EQ(drawWhole("fill_zero").rgba(5, 5), 0x00000000u);
}

TEST_F(TextureTest, NarrowUploadsReadOnlyTheirOwnBytes) {
    // Rows of 3, 6 and 2 bytes: GL's default row alignment of 4 would read past each buffer.
    struct Case {
        const char* name;
        uint32_t format;
        uint32_t width;
        uint32_t height;
        std::vector<uint8_t> pixels;
        uint32_t firstPixel;
    };
    // In the last row the bytes 1f 00 are the 16-bit value 0x001f, whose low five bits are blue.
    const Case cases[] = {
        {"rgb_1x3", tfRGB888, 1, 3, {0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff}, 0xff0000ff},
        {"rgb_2x2", tfRGB888, 2, 2, {0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0}, 0x00ff00ff},
        {"565_1x2", tfRGB565, 1, 2, {0x1f, 0x00, 0x1f, 0x00}, 0x0000ffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* texture = fromPixels(c.name, c.format, c.width, c.height, c.pixels);
        ASSERT_EQ(texture->getError(), teOK);
        EXPECT_EQ(drawWhole(c.name).rgba(0, 0), c.firstPixel);
    }
    // A sub-image one pixel wide after the texture's own upload.
    Texture* texture = textures[0];
    const std::vector<uint8_t> green = {0, 0xff, 0};
    // Three bytes are all there is for one RGB pixel, so the row alignment must be right for
    // partial uploads as well.
    EXPECT_TRUE(texture->updateSubImage(0, 0, 1, 1, green.data()));
    EXPECT_EQ(drawWhole("rgb_1x3").rgba(0, 0), 0x00ff00ffu);
}

TEST_F(TextureTest, SubImagesMustFitAndLeaveTheRestAlone) {
    Texture* texture = keep(Texture::create(tfRGBA8888, 4, 4, 0xff0000ff, "sub"));  // red, opaque
    const std::vector<uint8_t> blue(4 * 4 * 4, 0);
    std::vector<uint8_t> bluePixels(4 * 4 * 4);
    for (size_t i = 0; i < bluePixels.size(); i += 4) bluePixels[i + 2] = bluePixels[i + 3] = 0xff;
    // Columns 1 to 4 of a texture whose last column is 3. The next call starts one row below the
    // last.
    EXPECT_FALSE(texture->updateSubImage(1, 0, 4, 1, bluePixels.data()));  // one beyond the width
    EXPECT_FALSE(texture->updateSubImage(0, 4, 1, 1, bluePixels.data()));
    EXPECT_FALSE(texture->updateSubImage(0, 0, 1, 1, nullptr));
    // The corner was red from the start, so the rejected calls uploaded nothing, not even a part
    // that would have fitted.
    EXPECT_TRUE(drawWhole("sub").rgba(127, 63) == 0xff0000ffu);
    // Ends exactly at the right and lower edges, the largest area allowed from this offset.
    EXPECT_TRUE(texture->updateSubImage(2, 2, 2, 2, bluePixels.data()));
    const Image after = drawWhole("sub");
    EXPECT_EQ(after.rgba(0, 0), 0xff0000ffu);
    // The last frame pixel lies in texel (3, 3), as each texel covers 32 x 16 pixels. Texel (0,
    // 0), checked above it, is outside the updated area.
    EXPECT_EQ(after.rgba(127, 63), 0x0000ffffu);
    // Rejected updates are told only by their return value; the texture's own error stays as it
    // was.
    EXPECT_EQ(texture->getError(), teOK);
    Texture* compressed = keep(Texture::create(tfPVRTC2, 4, 4, 0, "sub_pvr"));
    EXPECT_FALSE(compressed->updateSubImage(0, 0, 1, 1, bluePixels.data()));
}

TEST_F(TextureTest, CopyFromScreenTakesTheWholeClampedSize) {
    // Each marked edge is one pixel wide, red on the left, green on the right and blue at the
    // bottom, so a copy that is short or shifted by a single pixel cannot match.
    const support::Scene scene{"copied",
                               {{0, 0, 128, 64, 0x203040ff, bmReplace},
                                {0, 0, 1, 64, 0xff0000ff, bmReplace},
                                {127, 0, 1, 64, 0x00ff00ff, bmReplace},
                                {0, 63, 128, 1, 0x0000ffff, bmReplace}}};
    const Image original = drawer->drawFrame(rig, scene);
    Texture* texture = keep(Texture::create(tfRGBA8888, 128, 64, 0, "screen_copy"));
    texture->copyFromScreen({0, 0}, {128, 64}, {0, 0});
    // A size beyond the texture is reported and fitted.
    texture->copyFromScreen({0, 0}, {256, 64}, {0, 0});
    // Exactly one assertion, so the copy of the full 128 x 64 size raised none. The oversized one
    // is cut from 256 to 128 and must leave the same picture.
    EXPECT_EQ(asserts.take(), Texts{"dstDXDY.x <= mWidth && dstDXDY.y <= mHeight && dstXY.x <= mWidth && dstXY.y <= mHeight"});
    // The framebuffer is bottom-up: the copy is too, and drawing it top-down flips it back only in v.
    Image expected(128, 64);
    for (int32_t y = 0; y < 64; ++y) std::memcpy(expected.at(0, y), original.at(0, 63 - y), 128 * 4);
    EXPECT_TRUE(support::imagesMatch(drawWhole("screen_copy"), expected, 0, "copy_from_screen"));
}

TEST_F(TextureTest, RenderersRecordOfBoundTexturesStaysTrue) {
    Render* render = render::getRender();
    keep(Texture::create(tfRGBA8888, 2, 2, 0xff0000ff, "bound_red"));
    // Not passed to keep, because the test releases it itself and TearDown would release it a
    // second time.
    Texture* gone = Texture::create(tfRGBA8888, 2, 2, 0xffff0000, "gone");  // blue
    // Each quad is a strip 32 pixels wide, so the four draws end up side by side and can be told
    // apart in one frame.
    auto quad = [](float x, const char* name) {
        return support::Scene{"", {{x, 0, 32, 64, 0xffffffff, bmReplace, 0xffffffff, name}}};
    };
    rig.view().startFrame();
    render->beginFrame();
    render->draw();
    drawer->drawQuads(quad(0, "bound_red"));
    // Making and filling another texture uses unit 0 and must give it back.
    Texture* other = keep(Texture::create(tfRGBA8888, 2, 2, 0xff00ff00, "other"));
    other->updateSubImage(0, 0, 1, 1, std::vector<uint8_t>(4, 0xff).data());
    other->copyFromScreen({0, 0}, {1, 1}, {0, 0});
    // If the record still named bound_red while unit 0 held the other texture, binding would be
    // skipped and this strip would come out in the wrong colour.
    drawer->drawQuads(quad(32, "bound_red"));
    // A destroyed texture leaves the record, even when the next one takes its place in the pool.
    drawer->drawQuads(quad(64, "gone"));
    gone->release();
    // May get the address just freed by "gone". A record that still held the old pointer would
    // take the new texture for already bound.
    keep(Texture::create(tfRGBA8888, 2, 2, 0xff00ffff, "next"));  // yellow
    drawer->drawQuads(quad(96, "next"));
    render->endFrame();
    // Red for the whole frame covers the first two strips, which both use bound_red. Fill colours
    // above have red in the low byte, while images here have it in the high byte.
    Image expected(128, 64, 0xff0000ff);
    expected.fillRect(64, 0, 32, 64, 0x0000ffff);
    expected.fillRect(96, 0, 32, 64, 0xffff00ff);
    EXPECT_TRUE(support::imagesMatch(rig.readPixels(), expected, 0, "bound_textures"));
}

TEST_F(TextureTest, UseCountsStartEveryFrameAtZero) {
    Texture* texture = keep(Texture::create(tfRGBA8888, 2, 2, 0, "counted"));
    Texture::incUseCount(texture);
    Texture::incUseCount(texture);
    Texture::setTextureUseId(texture, 4);
    EXPECT_EQ(Texture::getUseCount(texture), 2);
    EXPECT_EQ(Texture::getTotalUseCount(), 2);
    // Drawing starts the new frame's statistics: the count of the texture, its use id and the
    // total are all reset, the id to -1 because 0 could be a real one.
    render::getRender()->draw();
    EXPECT_EQ(Texture::getUseCount(texture), 0);
    EXPECT_EQ(Texture::getTextureUseId(texture), -1);
    EXPECT_EQ(Texture::getTotalUseCount(), 0);
}

TEST_F(TextureTest, TextureMadeOnTheLoadingContextIsDrawnOnTheMainOne) {
    host::installViewHooks();  // the loading-context hooks act on the rig's view
    std::atomic<bool> made{false};
    std::thread loader([&made] {
        // On failure the flag stays false, and the main thread reports it after the join; the
        // worker itself checks nothing through the test framework.
        if (!platform::createGraphicsContextForLoading()) return;
        Texture* texture = Texture::create(tfRGBA8888, 4, 4, 0xff00ff00, "loaded");  // green, opaque
        made = texture && texture->getError() == teOK;
        platform::releaseGraphicsContextForLoading();
    });
    loader.join();
    // Only after the join, as the worker uses the hooks until it ends, and before the assertion,
    // so that they are removed even when it fails.
    platform::resetCallbacks();
    ASSERT_TRUE(made.load());
    // Picks up the reference that the worker's create left open, so TearDown can release it.
    // Texture::get only looks the texture up.
    keep(Texture::get("loaded"));
    EXPECT_TRUE(support::imagesMatch(drawWhole("loaded"), Image(128, 64, 0x00ff00ff), 0, "loaded"));
}

}  // namespace
