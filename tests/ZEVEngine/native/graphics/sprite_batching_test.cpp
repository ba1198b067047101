// Batching of the sprite pass: which batches a frame makes, in which order, and the pixels they give.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/sprite_pass.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using support::solidTexture;

// Runs the sprite pass step by step and looks at the batches between building and drawing them,
// then at the pixels that come out. The fixture's add makes small sprites of one solid colour, and
// frame sorts them, updates visibility, lets the pass collect batches, copies their key facts into
// made, and draws. Since each colour has its own texture, a texture name in made tells which
// sprites went where. The tests cover merging across layers, state that splits batches, colour
// matrices, sprites left out and layer limits.
constexpr uint32_t kRed = 0xff0000ff;
// Written as red, green, blue, alpha, one byte each, the same form in which pixels are compared
// below.
constexpr uint32_t kGreen = 0x00ff00ff;

// A copy of the facts the tests need, taken before the batches are drawn, so the checks don't read
// the pass's own records afterwards.
struct Made {
    std::string texture;
    int32_t sprites;  // quads the batch holds
    bool open;
};

class SpriteBatchingTest : public support::SpriteRig {
protected:
    // Sprites of one colour share a texture and so may batch. The position is the top left corner:
    // a sprite at 40 covers pixels 40 to 47.
    Sprite* add(uint32_t color, int32_t layer, float x, float y, uint16_t flags = 0) {
        Sprite* sprite = Sprite::create(drawer->material(solidTexture(color)), layer);
        sprite->setPosition(x, y);
        sprite->setSize(8, 8);
        sprite->setFlags(flags);
        sprites.push_back(sprite);
        return sprite;
    }
    void TearDown() override {
        // The sprites go before the base class tears down, as sprites still alive when the
        // renderer stops are reported as forgotten.
        for (Sprite* sprite : sprites) sprite->destroy();
        SpriteRig::TearDown();
    }
    // One frame through the pass, recording the batches before they are drawn; the picture after.
    support::Image frame() {
        Render* render = render::getRender();
        rig.view().startFrame();
        render->beginFrame();
        // The order matters: layers are sorted before visibility is updated, and the pass then
        // collects the sprites into batches from that state.
        Sprite::sortZLayers();
        // The two limits admit every layer, so the renderer's own layer thresholds play no part in
        // frames made here.
        sprite_pass::updateVisibility(*render, INT_MIN, INT_MAX, 32, 32);
        render->setCullFace(false);
        render->setDepthTest(false, false);
        sprite_pass::drawSprites(*render);
        made.clear();
        for (int32_t i = 0; i < sprite_pass::getNumBatches(); ++i) {
            const SpriteBatch& batch = sprite_pass::getBatch(i);
            // A quad is two triangles, six vertices, so a capacity of 12 means 2 sprites.
            made.push_back({batch.texture->getName(), batch.capacity / 6, batch.open != 0});
        }
        sprite_pass::drawBatches(*render);
        render->endFrame();
        support::Image image = rig.readPixels();
        rig.view().finishFrame();
        return image;
    }
    std::vector<std::string> textures() const {
        std::vector<std::string> out;
        for (const Made& m : made) out.push_back(m.texture);
        return out;
    }

    std::vector<Sprite*> sprites;
    std::vector<Made> made;
};

TEST_F(SpriteBatchingTest, ALaterBatchSharingAGridCellKeepsTheTextureApartElseItsSpritesMerge) {
    const std::string a = solidTexture(kRed);
    const std::string b = solidTexture(kGreen);
    // A@1, B@2, A@3 with A@3 over B: three batches, and A@3 is drawn over B.
    add(kRed, 1, 0, 0);
    add(kGreen, 2, 40, 40);
    // It covers 44 to 51 and the green one 40 to 47, so pixel 46 lies in both and shows the upper
    // layer, while pixel 41 is green alone.
    Sprite* third = add(kRed, 3, 44, 44);
    support::Image image = frame();
    EXPECT_EQ(textures(), (std::vector<std::string>{a, b, a}));
    EXPECT_EQ(image.rgba(46, 46), kRed);
    EXPECT_EQ(image.rgba(41, 41), kGreen);
    EXPECT_EQ(image.rgba(2, 2), kRed);

    // Moved away from B: the two A sprites share the first batch, drawn before B.
    third->setPosition(0, 48);
    image = frame();
    EXPECT_EQ(textures(), (std::vector<std::string>{a, b}));
    // The layer 3 sprite is now drawn before the layer 2 one. That is allowed because the two no
    // longer share a grid cell, so the picture stays the same.
    EXPECT_EQ(made[0].sprites, 2);
    EXPECT_EQ(image.rgba(2, 50), kRed);
    EXPECT_EQ(image.rgba(42, 42), kGreen);
}

TEST_F(SpriteBatchingTest, ATextureUsedOnceMakesAClosedBatchASecondUseAnOpenOne) {
    add(kRed, 0, 0, 0);
    add(kGreen, 0, 20, 0);
    frame();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0].open);
    // Far from the green sprite, so despite its higher layer it joins the first batch, which is
    // now open and holds 2.
    add(kRed, 5, 50, 50);
    frame();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0].open);
    EXPECT_EQ(made[0].sprites, 2);
}

struct SplitCase {
    const char* name;
    uint16_t firstFlags;
    uint16_t secondFlags;
    size_t batches;
};

TEST_F(SpriteBatchingTest, BlendAndFilterDifferencesSplitBatches) {
    // Nothing shakes in this test, so sfNearestUnlessShaking filters like nearest and splits from
    // a sprite without flags.
    const SplitCase cases[] = {
        {"same state", 0, 0, 1},
        {"additive", 0, sfAdditive, 2},
        {"nearest", 0, sfNearestFilter, 2},
        {"nearest unless shaking, not shaking", sfNearestUnlessShaking, 0, 2},
        {"flips and screen space do not split", sfFlipX, sfFlipY | sfScreenSpace, 1},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        add(kRed, 0, 0, 0, c.firstFlags);
        add(kRed, 0, 30, 30, c.secondFlags);
        const support::Image image = frame();
        EXPECT_EQ(made.size(), c.batches);
        // The background is black, so additive red also gives plain red and one expected colour
        // serves all cases.
        EXPECT_EQ(image.rgba(4, 4), kRed);
        EXPECT_EQ(image.rgba(34, 34), kRed);
        // Destroyed and forgotten after each case, so the next one counts only its own pair and
        // TearDown doesn't destroy these again.
        for (Sprite* sprite : sprites) sprite->destroy();
        sprites.clear();
    }
}

TEST_F(SpriteBatchingTest, ColourMatrixSpritesShareABatchOnlyWithEqualMatrices) {
    Sprite* first = add(kRed, 0, 0, 0);
    Sprite* second = add(kRed, 0, 30, 30);
    // Each sprite gets its own matrix, so the shared batch below rests on equal entries and not on
    // a shared object.
    first->getColorMatrixShaderInfo()->adjustColor(0.0f, 0.0f, -1.0f);
    second->getColorMatrixShaderInfo()->adjustColor(0.0f, 0.0f, -1.0f);
    support::Image image = frame();
    EXPECT_EQ(made.size(), 1u);
    const uint32_t grey = image.rgba(4, 4);
    EXPECT_EQ(image.rgba(34, 34), grey);
    EXPECT_NE(grey, kRed);

    second->getColorMatrixShaderInfo()->adjustColor(0.0f, 0.0f, 0.5f);
    image = frame();
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(image.rgba(4, 4), grey);
    EXPECT_NE(image.rgba(34, 34), grey);
}

TEST_F(SpriteBatchingTest, SpritesWithoutSetUpOrHiddenOrTransparentAreLeftOut) {
    // Each sprite down to the off-screen one has a single reason to be left out: no set-up,
    // hidden, zero alpha, zero width, outside the view.
    Sprite* noSetUp = add(kRed, 0, 0, 0);
    noSetUp->setShaderInfo(nullptr);
    add(kRed, 0, 10, 0)->setVisible(false);
    add(kRed, 0, 20, 0)->setAlpha(0.0f);
    add(kRed, 0, 30, 0)->setScale(0.0f, 1.0f);
    Sprite* offScreen = add(kRed, 0, 100, 0);
    Sprite* shown = add(kGreen, 0, 40, 0);
    const support::Image image = frame();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].texture, solidTexture(kGreen));
    EXPECT_FALSE(noSetUp->hasFlag(sfOnScreen));
    EXPECT_FALSE(offScreen->hasFlag(sfOnScreen));
    EXPECT_TRUE(shown->hasFlag(sfOnScreen));
    // Each column lies inside one of the four sprites left out at 0, 10, 20 and 30, so opaque
    // black there means it drew nothing.
    for (int x : {2, 12, 22, 32}) EXPECT_EQ(image.rgba(x, 2), 0x000000ffu) << x;
}

TEST_F(SpriteBatchingTest, LayerThresholdsLimitTheDrawnLayers) {
    add(kRed, -5, 0, 0);
    add(kGreen, 5, 20, 0);
    render::getRender()->setLayerThresholds(0, 10);
    // The rig's own frame is used because the fixture's frame passes its own limits and would
    // ignore the thresholds.
    const support::Image image = rig.drawFrame();
    render::getRender()->setLayerThresholds(INT_MIN, INT_MAX);
    EXPECT_EQ(image.rgba(2, 2), 0x000000ffu);
    EXPECT_EQ(image.rgba(22, 2), kGreen);
}

}  // namespace
