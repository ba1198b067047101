// The sprite shader set-ups: their batching rules, colour matrices and start without shader files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteDefault.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using ::testing::HasSubstr;

// Checks the shader set-ups sprites are drawn with: which pairs may share a batch, how a colour
// matrix is built from its three settings, and what happens when the shader files are missing.
// Set-ups are obtained with a reference that the tests release again. The first fixture has a
// running renderer, while the second one starts the renderer itself so that it can capture the
// messages of a start without files.
class SpriteShaderInfoTest : public support::SpriteRig {};

TEST_F(SpriteShaderInfoTest, KindsBatchByTypeAndColourMatricesByEveryEntry) {
    SSISpriteDefault* def = SSISpriteDefault::obtain();
    SSISpriteMesh* mesh = SSISpriteMesh::obtain();
    SSISpriteBatching* batching = SSISpriteBatching::obtain();
    SSISpriteColorMatrix* cm1 = SSISpriteColorMatrix::obtain();
    SSISpriteColorMatrix* cm2 = SSISpriteColorMatrix::obtain();
    ASSERT_TRUE(def && mesh && batching && cm1 && cm2);
    EXPECT_EQ(def, SSISpriteDefault::obtain()) << "one shared default set-up";
    // Gives back the extra reference taken by the second obtain inside the check above; the first
    // one is released at the end.
    def->release();

    struct Case {
        SpriteShaderInfo* a;
        SpriteShaderInfo* b;
        bool batch;
    };
    // Mixed pairs are asked in both directions, since the answer must not depend on which side is
    // asked. A mesh set-up doesn't even batch with itself, and two new colour matrices start out
    // equal.
    const Case cases[] = {{def, def, true},      {def, cm1, false},         {cm1, def, false},
                          {cm1, cm2, true},      {mesh, mesh, false},       {batching, batching, true},
                          {batching, def, false}, {def, batching, false}};
    for (const Case& c : cases) EXPECT_EQ(c.a->canBatchWith(c.b), c.batch) << c.a->getType() << " " << c.b->getType();
    EXPECT_EQ(def->getType(), 1);
    EXPECT_EQ(cm1->getType(), 2);
    EXPECT_EQ(mesh->getType(), 3);
    EXPECT_EQ(batching->getType(), 4);

    cm2->adjustColor(0.0f, 0.0f, -1.0f);
    EXPECT_FALSE(cm1->canBatchWith(cm2));
    cm1->adjustColor(0.0f, 0.0f, -1.0f);
    EXPECT_TRUE(cm1->canBatchWith(cm2));
    // The two matrices now differ by a thousandth, for example 0.3086 against about 0.3083, and
    // that is enough to keep them apart.
    cm1->adjustColor(0.0f, 0.0f, 0.999f);
    EXPECT_FALSE(cm1->canBatchWith(cm2));

    // The casts give the list one element type, which the loop needs because the five pointers
    // have different classes.
    for (SpriteShaderInfo* info : {static_cast<SpriteShaderInfo*>(def), static_cast<SpriteShaderInfo*>(mesh),
                                   static_cast<SpriteShaderInfo*>(batching), static_cast<SpriteShaderInfo*>(cm1),
                                   static_cast<SpriteShaderInfo*>(cm2)}) {
        info->release();
    }
}

TEST_F(SpriteShaderInfoTest, AdjustColourBuildsIdentityGreyHueAndBrightness) {
    SSISpriteColorMatrix* info = SSISpriteColorMatrix::obtain();
    ASSERT_NE(info, nullptr);
    // A negative second or third value leaves that adjustment out, so with zero hue nothing
    // changes and the identity can be compared exactly.
    info->adjustColor(0.0f, -1.0f, -1.0f);
    EXPECT_EQ(info->getMatrix(), glm::mat4(1.0f));

    info->adjustColor(0.0f, 0.0f, -1.0f);
    // The weights add up to 1, so white stays white when colour is taken away.
    const float weights[3] = {0.3086f, 0.6094f, 0.082f};
    for (int column = 0; column < 3; ++column) {
        // glm indexes by column first. Each column repeats one weight in its three rows, so red,
        // green and blue all come out as the same weighted sum.
        for (int row = 0; row < 3; ++row) EXPECT_FLOAT_EQ(info->getMatrix()[column][row], weights[column]);
        EXPECT_FLOAT_EQ(info->getMatrix()[column][3], 0.0f);
    }
    EXPECT_EQ(info->getMatrix()[3], glm::vec4(0, 0, 0, 1));

    // A full turn of hue is the identity again; brightness scales the three colour rows.
    info->adjustColor(6.2831853f, -1.0f, 0.5f);
    // The grey matrix from before has left no trace, so each call builds from the start instead of
    // adding to the last result. The tolerance absorbs rounding in the sine and cosine of the
    // turn.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(info->getMatrix()[c][r], c == r ? 0.5f : 0.0f, 1e-3f) << c << r;
    }
    info->release();
}

// The rig is built without a renderer so that the test can begin capturing before the start, whose
// message about missing files it checks.
class SpriteShaderInfoWithoutFilesTest : public support::EngineRig {
protected:
    SpriteShaderInfoWithoutFilesTest() : EngineRig({.through = "file::init", .storage = true}) {}
    support::GlRig rig{64, 64, false};
};

TEST_F(SpriteShaderInfoWithoutFilesTest, MissingFilesLeaveTheKindsUnmadeAndSpritesWithoutSetUp) {
    logCapture.start();
    // Missing shader files don't fail the start: the renderer runs, only without the sprite
    // set-ups.
    ASSERT_TRUE(rig.startRenderer());
    EXPECT_THAT(logCapture.take(), HasSubstr("Couldn't load shader, because files do not exist!"));
    logCapture.start();
    // Asked for on every frame, each kind says so once.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(SSISpriteDefault::obtain(), nullptr);
        EXPECT_EQ(SSISpriteColorMatrix::obtain(), nullptr);
    }
    const std::string obtainLog = logCapture.take();
    EXPECT_THAT(obtainLog, HasSubstr("Fail to obtain 'sprite', because it's not initialized!"));
    // The first and the last match being the same means exactly one. Two failed searches would be
    // equal too, so the text is first checked to be there.
    EXPECT_EQ(obtainLog.find("Fail to obtain 'sprite'"), obtainLog.rfind("Fail to obtain 'sprite'"));
    EXPECT_NE(obtainLog.find("Fail to obtain 'hue_sprite'"), std::string::npos);
    EXPECT_EQ(obtainLog.find("Fail to obtain 'hue_sprite'"), obtainLog.rfind("Fail to obtain 'hue_sprite'"));
    // Made by hand, since this fixture doesn't derive from the one that brings a drawer.
    auto drawer = std::make_unique<support::SpriteSceneDrawer>();
    Sprite* sprite = Sprite::create(drawer->material(support::solidTexture(0xff0000ff)), 0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getShaderInfo(), nullptr);
    // Without a set-up the sprite exists but is skipped, so the pixel inside it keeps the black
    // background.
    EXPECT_EQ(rig.drawFrame().rgba(1, 1), 0x000000ffu);
    EXPECT_FALSE(sprite->hasFlag(sfOnScreen));
    // The sprite goes first, then the drawer with its materials, and the renderer last, so nothing
    // is left over at shutdown.
    sprite->destroy();
    drawer.reset();
    rig.stopRenderer();
}

}  // namespace
