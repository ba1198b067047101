// A picture the image loader keeps in Documents, made into a material the way the offers make their icons and
// drawn through the GL rig: its coordinates cover the whole picture and its four quadrants come back in place.
// The frame and the expected picture are saved beside a failure, or always with $ZEV_SAVE_TEST_IMAGES.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "tests/support/gl/sprite_scene.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

constexpr int32_t kSize = 64;
constexpr uint32_t kPicture = 8;

class PictureFrameTest : public support::SpriteRig {
protected:
    PictureFrameTest() : SpriteRig(kSize, kSize, "plist::init") {}
    void TearDown() override {
        image_loader::shutdown();
        SpriteRig::TearDown();
    }

    // An 8 x 8 RGB picture of four colour quadrants, kept under the name as a finished download.
    void keepPicture(const char* name) {
        std::vector<uint8_t> pixels;
        for (uint32_t y = 0; y < kPicture; ++y)
            for (uint32_t x = 0; x < kPicture; ++x) {
                const uint32_t rgba = quadrantColor(x * 2 / kPicture, y * 2 / kPicture);
                for (int shift : {24, 16, 8}) pixels.push_back(static_cast<uint8_t>(rgba >> shift));
            }
        const std::string path = std::string("offers/") + name + ".png";
        storage->writeFile(file::stDocuments, path, texture_files::png(kPicture, kPicture, PNG_COLOR_TYPE_RGB, pixels));
        plist::Element* index = plist::createElement(plist::tDict, nullptr, nullptr);
        plist::Elem entry = plist::Elem(index).addDict(name);
        entry.addString("url", "https://pictures.example/icon.png");
        entry.addString("dir", "offers");
        entry.addString("path", path.c_str());
        ASSERT_TRUE(savePlistToFile("il", file::stDocuments, index, true));
        plist::releaseElement(index);
        image_loader::init();
    }
    static uint32_t quadrantColor(uint32_t column, uint32_t row) {
        const uint32_t colors[2][2] = {{support::kQuadrantRed, support::kQuadrantGreen},
                                       {support::kQuadrantBlue, support::kQuadrantWhite}};
        return colors[row][column];
    }
};

TEST_F(PictureFrameTest, AKeptPictureDrawsWholeWithItsQuadrantsInPlace) {
    keepPicture("OffersIcon");
    ASSERT_TRUE(image_loader::isImageLoaded("OffersIcon"));
    const char* path = image_loader::getImagePath("OffersIcon");
    ASSERT_STREQ(path, "offers/OffersIcon.png");

    Material* material = Material::createFromFile(path, "", file::stDocuments);
    ASSERT_NE(material, nullptr) << "a path without folder stays inside Documents";
    EXPECT_FLOAT_EQ(material->getUMax() - material->getUMin(), 1.0f) << "the picture fills its texture";
    EXPECT_FLOAT_EQ(material->getVMax() - material->getVMin(), 1.0f);
    Sprite* icon = placed_sprites::createSprite(path, 0, 0.0f, 0.0f, 0, 0);
    ASSERT_NE(icon, nullptr);
    icon->setSize(static_cast<float>(kSize), static_cast<float>(kSize));
    const support::Image frame = rig.drawFrame();

    support::Image expected(kSize, kSize);
    const int32_t half = kSize / 2;
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 2; ++column)
            expected.fillRect(static_cast<int32_t>(column) * half, static_cast<int32_t>(row) * half, half, half,
                              quadrantColor(column, row));
    // The texels blend along the two middle lines; the rest must match exactly.
    support::Image masked = frame;
    for (int32_t i = 0; i < kSize; ++i)
        for (int32_t edge = half - 5; edge < half + 5; ++edge) {
            masked.set(i, edge, expected.rgba(i, edge));
            masked.set(edge, i, expected.rgba(edge, i));
        }
    EXPECT_TRUE(support::imagesMatch(masked, expected, 2, "offers_icon"));
    if (HasFailure() || std::getenv("ZEV_SAVE_TEST_IMAGES"))
        support::savePng(frame, support::imageFolder() + "/PictureFrameTest_offers_icon_frame.png");
    icon->destroy();
    material->release();
}

}  // namespace
