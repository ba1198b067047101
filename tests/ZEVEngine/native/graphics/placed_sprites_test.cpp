// Sprites made and placed in one call: over a material, a frame storage and a rendered text, drawn and read back.
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using ::testing::HasSubstr;
using support::Image;

// The tests here make sprites through placed_sprites, then check where they land, what they draw
// and how a failure is reported. The fixture registers an 8 x 8 opaque red texture and a material
// named "red_block", and the tests reach that material by its name. Sprites passed to keep are
// destroyed in TearDown before the material and texture are released. The drawing test puts all
// three kinds of sprite into one 64 x 64 frame and probes its pixels.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class PlacedSpritesTest : public support::SpriteRig {
protected:
    PlacedSpritesTest() : SpriteRig(64, 64, "zev_freetype::init") {}
    void SetUp() override {
        SpriteRig::SetUp();
        texture = Texture::create(tfRGBA8888, 8, 8, 0xff0000ff, "red");  // opaque red
        red = Material::create(texture, "red_block");
    }
    // Sprites go first because they draw with the material, then the material, then its texture.
    // The base TearDown comes last, since the releases still need the running engine.
    void TearDown() override {
        for (Sprite* s : sprites) s->destroy();
        red->release();
        texture->release();
        SpriteRig::TearDown();
    }
    // Answers its argument unchanged, null included, so a call can sit inside ASSERT_NE. A null is
    // not stored, which lets TearDown destroy the whole list without checks.
    template <typename S>
    S* keep(S* sprite) {
        if (sprite) sprites.push_back(sprite);
        return sprite;
    }

    Texture* texture = nullptr;
    Material* red = nullptr;
    std::vector<Sprite*> sprites;
};

// The sprite is 8 x 8 and asked for at (20, 30). The right flag moves x by the full width, 20 - 8
// = 12, and the centre flag by half, 20 - 4 = 16; y follows the same way to 22 and 26.
TEST_F(PlacedSpritesTest, AlignmentFlagsNameThePointOfTheSpriteAtThePosition) {
    struct Case {
        const char* name;
        uint32_t align;
        float x, y;  // where the top-left corner lands
    } const cases[] = {
        {"top-left", 0, 20, 30},
        {"right edge", placed_sprites::afRight, 12, 30},
        {"centre x", placed_sprites::afCenterX, 16, 30},
        {"right wins over centre", placed_sprites::afRight | placed_sprites::afCenterX, 12, 30},
        {"far edge", placed_sprites::afBottom, 20, 22},
        {"centre y", placed_sprites::afCenterY, 20, 26},
        {"both centred", placed_sprites::afCenterX | placed_sprites::afCenterY, 16, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = placed_sprites::createSprite("red_block", 0, 20, 30, 0, c.align);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getX(), c.x);
        EXPECT_FLOAT_EQ(sprite->getY(), c.y);
        // Destroyed in each turn instead of kept, so the cases do not pile up sprites.
        sprite->destroy();
    }
}

TEST_F(PlacedSpritesTest, SpriteAnimatedSpriteAndTextDraw) {
    storage->writeFile(file::stData, "fonts/mono.ttf", support::slurp(kFont));
    ASSERT_TRUE(zev_freetype::loadFont("mono", "fonts/mono.ttf"));
    ASSERT_NE(keep(placed_sprites::createSprite("red_block", 0, 4, 4, 0, 0)), nullptr);

    Material* frames[1] = {red};
    const int32_t storageIndex = AnimSprite::addFramesStorage(frames, 1);
    ASSERT_GE(storageIndex, 0);
    // Right-aligned at 60, the 8 pixel wide sprite covers x 52 to 59 and y 4 to 11, so the probe
    // at (56, 8) below falls inside it.
    ASSERT_NE(keep(placed_sprites::createAnimSprite(storageIndex, 0, 60, 4, 0, placed_sprites::afRight)), nullptr);

    // Taken after the red material exists, so the one extra counted below is the text's own.
    const uint32_t materialsBefore = Material::getCount();
    Sprite* text = keep(placed_sprites::createText("H", {}, 1, 32, 48, 0, "mono", 24, 0xFFFFFF,
                                                   placed_sprites::afCenterX | placed_sprites::afCenterY));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Material::getCount(), materialsBefore + 1);
    EXPECT_EQ(text->getMaterial()->getRefCount(), 1) << "only the sprite holds the text's material";

    const Image frame = rig.drawFrame();
    EXPECT_EQ(frame.rgba(8, 8), 0xff0000ffu) << "the material's sprite";
    EXPECT_EQ(frame.rgba(56, 8), 0xff0000ffu) << "the animated sprite, right edge at x 60";
    // Counts only fully white pixels in a 24 x 24 box centred on (32, 48); blended edge pixels are
    // left out. The low bound of 20 keeps the check independent of the exact glyph shape.
    int white = 0;
    for (int y = 36; y < 60; ++y)
        for (int x = 20; x < 44; ++x) white += frame.rgba(x, y) == 0xffffffffu;
    EXPECT_GT(white, 20) << "the text's strokes around (32, 48)";
    if (HasFailure()) support::savePng(frame, support::imageFolder() + "/placed_sprites_frame.png");

    // The sprites go now because the count below needs them gone. The list must be cleared as
    // well, or TearDown would destroy them a second time.
    for (Sprite* s : sprites) s->destroy();
    sprites.clear();
    AnimSprite::removeFramesStorage(storageIndex);
    EXPECT_EQ(Material::getCount(), materialsBefore) << "the text's material goes with its sprite";
}

TEST_F(PlacedSpritesTest, FailuresAreLoggedAndAnswerNull) {
    logCapture.start();
    // The last argument is ignoreAssert: with true the failure is still logged but raises no
    // assertion. The next call leaves it out and gets the assertion.
    EXPECT_EQ(placed_sprites::createSprite("missing", 0, 0, 0, 0, 0, true), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("could not get material missing from atlas"));
    EXPECT_TRUE(asserts.take().empty()) << "ignored";

    EXPECT_EQ(placed_sprites::createSprite("missing", 0, 0, 0, 0, 0), nullptr);
    EXPECT_THAT(asserts.take(), testing::ElementsAre(HasSubstr("mat || ignoreAssert")));

    EXPECT_EQ(placed_sprites::createAnimSprite(4000, 0, 0, 0, 0, 0), nullptr);
    EXPECT_THAT(asserts.take(), testing::ElementsAre(HasSubstr("sprite || ignoreAssert")));

    logCapture.start();
    // The text is a zero-terminated array of 32-bit characters; 0x41 and 0x42 must come out as
    // 'AB' in the log line.
    const uint32_t wide[] = {0x41, 0x42, 0};
    EXPECT_EQ(placed_sprites::createText(wide, {}, 0, 0, 0, 0, "no_such_font", 12, 0xFFFFFF, 0), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("could not render text 'AB' with fontName 'no_such_font'"));
}

}  // namespace
