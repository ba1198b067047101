// Texture lookup and loaders over real files: extension fall-back, "@2x" variants, the PNG, WebP and PVR decoders,
// the 16-bit reduction and the loader cache; textures made from loaders on the OpenGL ES back-end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/TextureLoaders.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/texture_files/texture_files.h"
#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
namespace tf = texture_files;

constexpr uint64_t kPVR3PVRTC4 = 3;
constexpr uint64_t kPVR3ETC1 = 6;

class TextureLoaderTest : public support::EngineRig {
protected:
    // Starts the engine only as far as plist::init and asks for file storage, which is what the
    // lookup needs. Graphics come from the separate GlRig.
    TextureLoaderTest() : EngineRig({.through = "plist::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        // The back-end has to be up even for tests that only look files up, because the lookup
        // passes over formats that the back-end cannot upload.
        rig = std::make_unique<support::GlRig>(16, 16);
        ASSERT_TRUE(rig->ok());
    }
    void TearDown() override {
        // These settings are static and would outlive the test, so they are put back here even
        // when a test has stopped halfway. The graphics rig is then taken down before the engine
        // under it.
        TextureLoader::setPreferredExtension(".png");
        TextureLoader::setRetinaEnabled(false);
        TextureLoader::setConversionEnabled(false);
        TextureLoader::setConversionFilter(nullptr);
        rig.reset();
        EngineRig::TearDown();
    }
    void write(const std::string& path, const std::string& bytes) { storage->writeFile(file::stData, path, bytes); }
    // Decodes bytes with a loader of the type, as the lookup does after reading a file.
    static TextureLoader* decode(uint32_t type, const std::string& bytes) {
        TextureLoader* loader = TextureLoader::createLoader(type);
        // The bytes are copied into a zev_malloc buffer, as the loader gets them from a file. It
        // is not freed here after load, so from then on it is the loader's.
        void* data = zev_malloc(uint32_t(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        loader->load(data, uint32_t(bytes.size()));
        return loader;
    }

    std::unique_ptr<support::GlRig> rig;
};

const std::string kRedPng = tf::png(2, 2, PNG_COLOR_TYPE_RGB, tf::solid(2, 2, {255, 0, 0}));

// A valid PNG whose header claims another size (the header's CRC made to match).
std::string pngClaiming(uint32_t width, uint32_t height) {
    // In a PNG the 8-byte signature and the 4-byte chunk length come first, so the "IHDR" type is
    // at 12, the width at 16, the height at 20 and the chunk's CRC at 29. Numbers are big-endian:
    // 20000 is 0x4E20 and is written as 00 00 4E 20.
    std::string bytes = kRedPng;
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = char(width >> (24 - 8 * i));
        bytes[20 + i] = char(height >> (24 - 8 * i));
    }
    // The CRC covers the 4 type bytes and the 13 data bytes, 17 in all from offset 12. With a
    // stale CRC the decoder would reject the header itself, and the test would not reach the
    // handling of the claimed size.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
    for (int i = 0; i < 4; ++i) bytes[29 + i] = char(crc >> (24 - 8 * i));
    return bytes;
}
const std::string kGreenWebp = tf::webp(2, 2, false, tf::solid(2, 2, {0, 255, 0}));

TEST_F(TextureLoaderTest, LookupByNameExtensionAndRetinaVariant) {
    // Each row gives the files on disk, the requested name and the two global settings, then the
    // expected result. The path and retinaFile columns are compared only when the expected error
    // is tleOK.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* name;
        const char* preferred;
        bool retina;
        int32_t error;
        const char* path;  // the file the loader ends on
        bool retinaFile;
    };
    const Case cases[] = {
        {"preferred missing, then webp missing", {"t/a.png"}, "a", ".pvrtc", false, tleOK, "t/a.png", false},
        {"webp before png", {"t/a.png", "t/a.webp"}, "a", ".pvrtc", false, tleOK, "t/a.webp", false},
        {"explicit extension, no fall-back", {"t/a.webp"}, "a.png", ".png", false, tleFileNotFound, "", false},
        {"nothing at all", {}, "a", ".png", false, tleFileNotFound, "", false},
        {"@2x present", {"t/a.png", "t/a@2x.png"}, "a", ".png", true, tleOK, "t/a@2x.png", true},
        {"@2x absent", {"t/a.png"}, "a", ".png", true, tleOK, "t/a.png", false},
        {"@2x ignored when off", {"t/a.png", "t/a@2x.png"}, "a", ".png", false, tleOK, "t/a.png", false},
        {"@2x in the name without such file", {"t/a.png"}, "a@2x.png", ".png", true, tleOK, "t/a.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the previous row would otherwise satisfy the lookups of this one.
        std::filesystem::remove_all(storage->pathOf(file::stData, "t"));
        for (const std::string& f : c.files) write(f, f.ends_with(".webp") ? kGreenWebp : kRedPng);
        TextureLoader::setPreferredExtension(c.preferred);
        TextureLoader::setRetinaEnabled(c.retina);
        TextureLoader* loader = TextureLoader::loadFile(c.name, "t", file::stData);
        // A file that is not found still gives a loader, one that carries the error. It has to be
        // released like any other.
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->getError(), c.error);
        if (c.error == tleOK) {
            EXPECT_EQ(std::string(loader->getPath()), c.path);
            EXPECT_EQ(loader->isRetina(), c.retinaFile);
            // Both sample images are opaque, so the format is the same whichever of them was
            // decoded.
            EXPECT_EQ(loader->getFormat(), uint32_t(tfRGB888));
        }
        loader->release();
    }
}

TEST_F(TextureLoaderTest, UnknownExtensionHasNoLoader) {
    write("t/a.tga", "whatever");
    // A file exists, but its extension belongs to no loader, so the result is null and not a
    // loader with an error. Callers have to check for both.
    EXPECT_EQ(TextureLoader::loadFile("a.tga", "t", file::stData), nullptr);
    const std::string log = support::logOf([] { EXPECT_EQ(TextureLoader::createLoader(tltDDS), nullptr); });
    EXPECT_THAT(log, HasSubstr("Couldn't create loader, unknown type ('6')!"));
}

TEST_F(TextureLoaderTest, PVRTCTheBackEndCannotUploadFallsThroughToWebp) {
    ASSERT_FALSE(Texture::canUpload(tfPVRTC4));  // Mesa has no PVRTC
    // The file itself is valid: 16 x 16 pixels at 4 bits are 128 bytes. Only the back-end's lack
    // of support can turn it down.
    write("t/a.pvrtc", tf::pvr3(kPVR3PVRTC4, 16, 16, 0, 128));
    write("t/a.webp", kGreenWebp);
    TextureLoader::setPreferredExtension(".pvrtc");
    TextureLoader* loader = TextureLoader::loadFile("a", "t", file::stData);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getError(), tleOK);
    // With no extension in the name, an unsupported format is treated like a file that was not
    // found, and the search goes on to WebP.
    EXPECT_EQ(std::string(loader->getPath()), "t/a.webp");
    loader->release();

    // A named extension allows no fall-back, so here the loader reports why the file cannot be
    // used.
    TextureLoader* named = TextureLoader::loadFile("a.pvrtc", "t", file::stData);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getError(), tleUnsupported);
    EXPECT_STREQ(TextureLoader::getErrorName(named->getError()), "Unsupported for current configuration");
    named->release();
}

TEST_F(TextureLoaderTest, DecodersByContent) {
    // The last three fields describe the loader after decoding. On an error they must be
    // numFormats, 0 and 0, so nothing half decoded is left to be taken for an image.
    struct Case {
        const char* what;
        uint32_t type;
        std::string bytes;
        int32_t error;
        uint32_t format;
        uint32_t width;
        uint32_t size;
    };
    std::string truncated = tf::png(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, tf::solid(8, 8, {1, 2, 3, 4}));
    // Removes the closing IEND chunk, which is 12 bytes long, and the end of the chunk before it,
    // so the pixel data is incomplete while the header is still valid.
    truncated.resize(truncated.size() - 20);
    std::string badSignature = kRedPng;
    badSignature[1] = 'X';
    std::string shortLegacyTag = tf::pvrLegacy(0x19, 16, 16, 128);
    // The tag of the older PVR header takes bytes 44 to 47, so this spoils its last character and
    // nothing else.
    shortLegacyTag[47] = '?';
    // The sizes follow from the formats: 3 x 1 RGBA is 12 bytes, 16 x 16 PVRTC4 is 128, 16 x 16
    // PVRTC2 is 64. A 4 x 4 PVRTC2 image would need 4 bytes by its bits, but the format has at
    // least 2 x 2 blocks of 8 bytes, so 32. The claim of 20000 x 20000 asks for over a billion
    // bytes and must end in an error, not in a crash. JPG gives no error but no pixels either.
    const Case cases[] = {
        {"png rgb", tltPNG, kRedPng, tleOK, tfRGB888, 2, 12},
        {"png rgba", tltPNG, tf::png(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, tf::solid(3, 1, {1, 2, 3, 4})), tleOK, tfRGBA8888, 3, 12},
        {"png grey", tltPNG, tf::png(2, 2, PNG_COLOR_TYPE_GRAY, tf::solid(2, 2, {7})), tleInvalidFormat, numFormats, 0, 0},
        {"png palette with tRNS", tltPNG, tf::palettePng(2, 1, {10, 20, 30, 40, 50, 60}, {0, 255}, {0, 1}), tleOK, tfRGBA8888, 2, 8},
        {"png bad signature", tltPNG, badSignature, tleInvalidData, numFormats, 0, 0},
        {"png header only", tltPNG, kRedPng.substr(0, 5), tleInvalidData, numFormats, 0, 0},
        {"png truncated", tltPNG, truncated, tleInvalidData, numFormats, 0, 0},
        {"png claiming 20000 x 20000", tltPNG, pngClaiming(20000, 20000), tleNotEnoughMemory, numFormats, 0, 0},
        {"png claiming 4 x 4 of 2 x 2 data", tltPNG, pngClaiming(4, 4), tleUnknown, numFormats, 0, 0},
        {"webp alpha", tltWEBP, tf::webp(2, 2, true, tf::solid(2, 2, {1, 2, 3, 128})), tleOK, tfRGBA8888, 2, 16},
        {"webp opaque", tltWEBP, kGreenWebp, tleOK, tfRGB888, 2, 12},
        {"webp garbage", tltWEBP, "RIFF....WEBPVP8 nothing", tleInvalidFormat, numFormats, 0, 0},
        {"pvr3 pvrtc4 square", tltPVR, tf::pvr3(kPVR3PVRTC4, 16, 16, 8, 128), tleOK, tfPVRTC4, 16, 128},
        {"pvr3 pvrtc4 not square", tltPVR, tf::pvr3(kPVR3PVRTC4, 16, 8, 0, 128), tleNotSquare, numFormats, 0, 0},
        {"pvr3 etc1", tltPVR, tf::pvr3(kPVR3ETC1, 16, 16, 0, 128), tleUnsupported, numFormats, 0, 0},
        {"pvr3 metadata beyond the data", tltPVR, tf::pvr3(kPVR3PVRTC4, 16, 16, 4000, 0).substr(0, 200), tleInvalidData, numFormats, 0, 0},
        {"pvr3 level 0 cut short", tltPVR, tf::pvr3(kPVR3PVRTC4, 16, 16, 0, 127), tleInvalidData, numFormats, 0, 0},
        {"pvr3 unknown format", tltPVR, tf::pvr3(99, 16, 16, 0, 128), tleInvalidFormat, numFormats, 0, 0},
        {"pvr legacy pvrtc2", tltPVR, tf::pvrLegacy(0x18, 16, 16, 64), tleOK, tfPVRTC2, 16, 64},
        {"pvr legacy tiny pvrtc2 has 2 x 2 blocks", tltPVR, tf::pvrLegacy(0x18, 4, 4, 32), tleOK, tfPVRTC2, 4, 32},
        {"pvr legacy without tag", tltPVR, shortLegacyTag, tleInvalidData, numFormats, 0, 0},
        {"pvr shorter than a header", tltPVR, std::string(55, 'P'), tleInvalidData, numFormats, 0, 0},
        {"jpg decodes nothing", tltJPG, "\xff\xd8\xff", tleOK, numFormats, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureLoader* loader = decode(c.type, c.bytes);
        EXPECT_EQ(loader->getError(), c.error);
        EXPECT_EQ(loader->getFormat(), c.format);
        EXPECT_EQ(loader->getWidth(), c.width);
        EXPECT_EQ(loader->getSize(), c.size);
        // Pixels and size go together: a null pointer exactly when the size is zero.
        EXPECT_EQ(loader->getPixels() != nullptr, c.size > 0);
        loader->release();
    }
}

TEST_F(TextureLoaderTest, DecodedPixelsKeepTheirChannelOrder) {
    // Two palette colours with alpha 0 and 255, used by one pixel each.
    TextureLoader* palette = decode(tltPNG, tf::palettePng(2, 1, {10, 20, 30, 40, 50, 60}, {0, 255}, {0, 1}));
    ASSERT_EQ(palette->getError(), tleOK);
    const auto* p = static_cast<const uint8_t*>(palette->getPixels());
    // The palette is expanded to RGBA. The first pixel keeps its colour 10, 20, 30 although its
    // alpha is 0, so colours are not multiplied by alpha.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{10, 20, 30, 0, 40, 50, 60, 255}));
    palette->release();

    TextureLoader* webp = decode(tltWEBP, tf::webp(1, 1, true, {200, 100, 50, 128}));
    ASSERT_EQ(webp->getError(), tleOK);
    const auto* w = static_cast<const uint8_t*>(webp->getPixels());
    // At an alpha of 128, multiplied colours would be about half of these values, and a swap of
    // red and blue would show as 50, 100, 200.
    EXPECT_EQ(std::vector<uint8_t>(w, w + 4), (std::vector<uint8_t>{200, 100, 50, 128}));
    webp->release();
}

TEST_F(TextureLoaderTest, ReductionTo16BitsDithersInPlace) {
    std::vector<uint8_t> rgba = tf::solid(8, 1, {255, 255, 255, 255});
    // Pixel 4 takes bytes 16 to 19 at 4 bytes a pixel. Bytes 16 to 18 become 0 and byte 19, the
    // alpha, stays 255.
    for (size_t i = 16; i < 20; ++i) rgba[i] = i == 19 ? 255 : 0;  // black, opaque, at x = 4
    write("t/d.png", tf::png(8, 1, PNG_COLOR_TYPE_RGB_ALPHA, rgba));
    write("t/rgb.png", tf::png(8, 1, PNG_COLOR_TYPE_RGB, tf::solid(8, 1, {255, 255, 255})));
    write("t/vetoed.png", tf::png(8, 1, PNG_COLOR_TYPE_RGB, tf::solid(8, 1, {255, 255, 255})));
    TextureLoader::setConversionEnabled(true);
    // A filter that returns false keeps the file at its full depth. The path is matched by
    // substring.
    TextureLoader::setConversionFilter([](const char* path) { return std::strstr(path, "vetoed") == nullptr; });

    TextureLoader* loader = TextureLoader::loadFile("d", "t", file::stData);
    ASSERT_EQ(loader->getError(), tleOK);
    EXPECT_EQ(loader->getFormat(), uint32_t(tfRGBA4444));
    // 8 pixels of 2 bytes; the size has to follow the reduced format, not the 32 bytes that were
    // decoded.
    EXPECT_EQ(loader->getSize(), 16u);
    uint16_t pixels[8];
    std::memcpy(pixels, loader->getPixels(), sizeof(pixels));
    // Pure white must stay at the top of the range whatever the dither adds, without wrapping
    // round to a dark value.
    EXPECT_EQ(pixels[0], 0xFFFF);
    // Alpha is in the low four bits, so opaque black is 0x000F. The dither must not lift the black
    // either.
    EXPECT_EQ(pixels[4], 0x000F);
    loader->release();

    TextureLoader* rgb = TextureLoader::loadFile("rgb", "t", file::stData);
    EXPECT_EQ(rgb->getFormat(), uint32_t(tfRGB565));
    std::memcpy(pixels, rgb->getPixels(), sizeof(pixels));
    EXPECT_EQ(pixels[3], 0xFFFF);
    rgb->release();

    TextureLoader* vetoed = TextureLoader::loadFile("vetoed", "t", file::stData);
    // Conversion is on for all three files, so only the filter can have kept this one at 24 bits.
    EXPECT_EQ(vetoed->getFormat(), uint32_t(tfRGB888));
    vetoed->release();
}

TEST_F(TextureLoaderTest, NineReleasedLoadersDestroyTheFirstAndParkEight) {
    std::vector<TextureLoader*> made;
    // All nine are held at once, so they are nine different objects.
    for (int i = 0; i < 9; ++i) made.push_back(TextureLoader::createLoader(tltPNG));
    // The ninth release finds eight loaders parked already and pushes out the oldest, made[0].
    for (TextureLoader* loader : made) loader->release();
    std::set<TextureLoader*> reused;
    std::vector<TextureLoader*> taken;
    for (int i = 0; i < 8; ++i) {
        taken.push_back(TextureLoader::createLoader(tltPNG));
        reused.insert(taken.back());
        // A parked loader has to come back with a fresh count of 1, ready for one release.
        EXPECT_EQ(taken.back()->getRefCount(), 1);
    }
    // Compares addresses only, as made[0] has been destroyed and must not be used. The set ignores
    // the order in which the parked loaders are handed out.
    EXPECT_EQ(reused, std::set<TextureLoader*>(made.begin() + 1, made.end()));
    // Parked loaders of another type are not handed out for this one.
    TextureLoader* webp = TextureLoader::createLoader(tltWEBP);
    EXPECT_EQ(reused.count(webp), 0u);
    webp->release();
    for (TextureLoader* loader : taken) loader->release();
}

TEST_F(TextureLoaderTest, TexturesFromLoadersAndRetinaFilesHalveTheirSize) {
    // The plain big.png is 2 x 2, so a texture made from it by mistake could not come out as 4 x
    // 4.
    write("t/big@2x.png", tf::png(8, 8, PNG_COLOR_TYPE_RGB_ALPHA, tf::solid(8, 8, {0, 0, 255, 255})));
    write("t/big.png", kRedPng);
    TextureLoader::setRetinaEnabled(true);
    TextureLoader* loader = TextureLoader::loadFile("big", "t", file::stData);
    Texture* texture = Texture::createFromLoader(loader, "big");
    // Released before the texture is looked at, so the texture must not depend on the loader after
    // its creation.
    loader->release();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getError(), teOK);
    // The file has 8 x 8 pixels, but a texture from an "@2x" file reports half of that, so layouts
    // keep the size of the plain image.
    EXPECT_EQ(texture->getWidth(), 4u);
    EXPECT_EQ(texture->getHeight(), 4u);
    texture->release();

    // This loader reports no error and still has no pixels, so texture creation has to check for
    // them itself.
    TextureLoader* jpg = decode(tltJPG, "\xff\xd8");
    Texture* fromJpg = Texture::createFromLoader(jpg, nullptr);
    jpg->release();
    ASSERT_NE(fromJpg, nullptr);
    // A null name is replaced by a generated one, as two textures cannot share a name.
    EXPECT_THAT(fromJpg->getName(), ::testing::StartsWith("_tex_"));
    EXPECT_EQ(fromJpg->getError(), teInvalidParam);
    fromJpg->release();

    // Even without a loader there is a texture object with an error to look at, and the caller has
    // to release it.
    Texture* fromNothing = Texture::createFromLoader(nullptr, "none");
    ASSERT_NE(fromNothing, nullptr);
    EXPECT_EQ(fromNothing->getError(), teInvalidParam);
    fromNothing->release();
}

}  // namespace
