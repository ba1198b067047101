// Towers drawn on a GL context: the turret frames of each kind over their shadow, turning to a target and
// animating while they fire.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/image.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

using battle_test::TowerRig;
using namespace towers_logic;

// Draws towers into a small off-screen picture and compares it with one painted from plain
// rectangles. Each turret frame and direction has a flat colour of its own, so the picture alone
// tells which texture the tower chose. The fixture makes those textures under the names that the
// towers build from their patterns, and they must exist before a tower creates its sprites. The
// second test leaves pictures aside and checks that a tower whose sprites were destroyed by a
// script does not touch a sprite made afterwards.
constexpr int32_t kScreen = 64;
constexpr int32_t kTurretSize = 16;
constexpr int32_t kShadowSize = 32;
constexpr uint32_t kShadowColor = 0x4080ffff;
constexpr float kShadowAlpha = 0.5f;
// The shadow at half alpha over black: half its colour, and alpha 0.5 × 0.5 + 1 × 0.5.
constexpr uint32_t kShadowOverBlack = 0x204080bf;

// Turret frame f of direction d (1 to 8; rotating towers only) in its own colour.
uint32_t turretColor(int32_t direction, int32_t frame) {
    // Red holds the direction, green the frame, blue is fixed and alpha is full. Direction 3 with
    // frame 1 gives 0x54e060ff. The highest direction, 8, gives 224 and still fits in the byte,
    // and steps of 28 stand well clear of the comparison's tolerance of 2.
    return (uint32_t(direction * 28) << 24) | (frame ? 0xe00000u : 0x200000u) | 0x6000u | 0xffu;
}

// Holds the GL rig and the textures and materials that the tests draw with.
class TowerDrawTest : public TowerRig {
protected:
    void SetUp() override {
        TowerRig::SetUp();
        // The shader files have to be in storage before the renderer starts.
        support::writeSpriteShaders(*storage);
        ASSERT_TRUE(gl.startRenderer());
        // Index 0 serves the towers that do not rotate, and 1 to kNumDirections the rotating ones,
        // hence the inclusive bound.
        for (int32_t direction = 0; direction <= TowerLogicBase::kNumDirections; ++direction) {
            for (int32_t frame = 0; frame < 2; ++frame)
                texture("tw_1_" + std::to_string(direction) + "_" + std::to_string(frame), kTurretSize,
                        turretColor(direction, frame));
            texture("tws_1_" + std::to_string(direction), kShadowSize, kShadowColor);
        }
    }
    void TearDown() override {
        // Materials go before the textures they were made from, and both go while the renderer
        // still runs.
        for (Material* m : materials) m->release();
        for (Texture* t : textures) t->release();
        gl.stopRenderer();
        TowerRig::TearDown();
    }

    // The material takes the texture's name, which is the name that scripts and towers look up.
    // Both pointers are kept for release in TearDown.
    void texture(const std::string& name, int32_t size, uint32_t rgba) {
        textures.push_back(Texture::create(tfRGBA8888, size, size, support::fillWord(rgba), name.c_str()));
        materials.push_back(Material::create(textures.back(), name.c_str()));
    }

    // The frame with the camera over the tower.
    support::Image draw(const TowerLogicBase* tower) {
        // With the camera on the tower's centre the sprites land in the middle of the picture,
        // wherever the tower stands on the map.
        const Vec2 point = map::cellToPos(tower->getCenter());
        render::getRender()->getCamera2D()->setPosition(point.x, point.y);
        return gl.drawFrame();
    }

    // The turret of the colour over its shadow, centred on the screen, over black.
    static support::Image expected(uint32_t turret) {
        support::Image image(kScreen, kScreen, 0x000000ff);
        // The shadow starts at (64 - 32) / 2 = 16 and the turret at (64 - 16) / 2 = 24. The turret
        // is painted last and is opaque, so it replaces the shadow under it.
        image.fillRect((kScreen - kShadowSize) / 2, (kScreen - kShadowSize) / 2, kShadowSize, kShadowSize, kShadowOverBlack);
        image.fillRect((kScreen - kTurretSize) / 2, (kScreen - kTurretSize) / 2, kTurretSize, kTurretSize, turret);
        return image;
    }

    support::GlRig gl{kScreen, kScreen, false};
    std::vector<Texture*> textures;
    std::vector<Material*> materials;
};

TEST_F(TowerDrawTest, EachKindDrawsItsTurretOverItsShadowAndTurnsToItsTarget) {
    struct Kind {
        const char* name;
        // A function and not a ready tower: each kind is built in its own pass, after the previous
        // one has left the same cell and name.
        std::function<TowerLogicBase*()> make;
        bool rotates;
    };
    const Vec2 cell(20.5f, 20.5f);
    const Kind kinds[] = {
        {"gatling", [&] { return tower(&tower_export::createGatlingUpdateLogic, "tower", cell); }, true},
        {"rocket_launcher",
         [&] {
             auto* t = tower(&tower_export::createRocketLauncherUpdateLogic, "tower", cell);
             t->setBulletSpeed(5.0f);
             return t;
         },
         true},
        {"anti_air",
         [&] {
             auto* t = tower(&tower_export::createAntiAirUpdateLogic, "tower", cell);
             t->setBulletSpeed(5.0f);
             t->setTargetType(UnitUpdateLogic::ttAll);
             return t;
         },
         true},
        {"tesla", [&] { return tower(&tower_export::createTeslaUpdateLogic, "tower", cell); }, false},
        {"plasma",
         [&] {
             auto* t = tower(&tower_export::createPlasmaUpdateLogic, "tower", cell);
             t->setAppeared();
             t->setBulletSpeed(5.0f);
             return t;
         },
         false},
        {"multi_rocket", [&] { return tower(&tower_export::createMultiRocketUpdateLogic, "tower", cell); }, false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        TowerLogicBase* t = kind.make();
        t->setCanRotate(kind.rotates);
        // The names are formatted in two passes. The doubled percent sign survives the first as a
        // single one, so "tw_%d_%d_%%d" becomes "tw_1_3_%d" and later "tw_1_3_0".
        t->configureAnimation(kind.rotates ? "tw_%d_%d_%%d" : "tw_%d_0_%%d", "tws_%d_%d", Vec2(0, 0), 10.0f, 1,
                              kShadowAlpha);
        t->createSprites();
        ASSERT_NE(t->getSprite(), nullptr);
        // getDirection counts from 0 while the texture names count from 1; a fixed tower uses
        // index 0.
        const int32_t idle = kind.rotates ? t->getDirection() + 1 : 0;
        EXPECT_TRUE(support::imagesMatch(draw(t), expected(turretColor(idle, 0)), 2, std::string(kind.name) + "_idle"));

        if (kind.rotates) {
            // A target west, then east of the tower: the turret faces it (anti-air turns when its delayed shot
            // goes), showing the frame it has come to.
            UnitUpdateLogic* target = unit("target", cell + Vec2(-3, 0));
            std::vector<int32_t> faced;
            for (const Vec2& side : {Vec2(-3, 0), Vec2(3, 0)}) {
                target->getPosition()->setPosFromCenter(cell + side);
                // 45 fixed steps leave time to turn and, for the anti-air tower, for the delayed
                // shot that makes it turn.
                for (int i = 0; i < 45; ++i) t->update(GameLuaObject::kFixedStep);
                ASSERT_EQ(t->getTarget().getUnit(), target);
                faced.push_back(t->getDirection());
                // The frame is read from the sprite because the firing animation may have stopped
                // on either one.
                const uint32_t color = turretColor(t->getDirection() + 1, t->getSprite()->getCurFrame());
                EXPECT_TRUE(support::imagesMatch(draw(t), expected(color), 2,
                                                 std::string(kind.name) + "_facing_" + std::to_string(faced.back())));
            }
            // Half of the eight directions is 4, so a tower that faced 6 must now face 2; the
            // remainder handles the wrap.
            EXPECT_EQ((faced[0] + 4) % TowerLogicBase::kNumDirections, faced[1]) << "opposite sides";
            map::removeGameObject(objectOf(target));
        }
        // Clears the cell for the next kind, just as the target was removed above so that the next
        // tower starts without one.
        map::removeGameObject(objectOf(t));
    }
}

// A script destroys the two sprites its tower hands out and makes another sprite, which may take the freed slot:
// the tower's later steps, its hiding and its own removal of its sprites leave the other sprite alone.
TEST_F(TowerDrawTest, SpritesAScriptDestroyedUnderItsTowerLeaveTheNextSpriteAlone) {
    for (const bool slotTakenAtOnce : {false, true}) {
        SCOPED_TRACE(slotTakenAtOnce ? "the freed slot is the only free one" : "other slots are free");
        std::vector<Sprite*> filler;
        // One slot stays free for the shadow.
        while (slotTakenAtOnce && Sprite::pool().numUsed() + 1 < Sprite::pool().capacity())
            filler.push_back(Sprite::create(materials.front(), 0));
        ASSERT_TRUE(run(R"lua(
          towerObject = createGameObject("t")
          towerObject:getGamePosition():setPosFromCenter(Vec2(20.5, 20.5))
          tower = towerObject:createGatlingUpdateLogic()
          tower:setCanRotate(true)
          tower:configureAnimation("tw_%d_%d_%%d", "tws_%d_%d", Vec2(0, 0), 10, 1, 0.5)
          tower:createSprites()
          tower:getSprite():destroy()
          tower:getShadowSprite():destroy()
          other = Sprite:create(Material:get("tws_1_0"), 0)
          other:setPosition(Vec2(7, 7))
        )lua"));
        if (slotTakenAtOnce) EXPECT_FALSE(Sprite::pool().canObtain()) << "the other sprite took the shadow's slot";
        // The tower must report nil for a destroyed sprite even when another sprite now occupies
        // its slot.
        EXPECT_EQ(eval("tower:getSprite()"), "nil");
        EXPECT_EQ(eval("tower:getShadowSprite()"), "nil");
        UnitUpdateLogic* target = unit("target", {23.5f, 20.5f});
        // The target beside the tower gives it a reason to turn and fire, which are the steps that
        // would reach for the lost sprites.
        for (int i = 0; i < 10; ++i) step();
        ASSERT_TRUE(run("tower:updateSpritePosition(0); tower:setVisible(false); tower:destroySprites()"));
        // In Lua, and yields its last operand when the first is true, so "7" proves both that the
        // sprite is visible and that it has not moved; a hidden one would give "false".
        EXPECT_EQ(eval("other:isVisible() and other:getPosition().x"), "7");
        ASSERT_TRUE(run("Sprite:remove(other); towerObject:removeSelf()"));
        map::removeGameObject(objectOf(target));
        // Gives the slots back, as the fillers belong to the test and not to any tower.
        for (Sprite* sprite : filler) Sprite::remove(sprite);
    }
}

}  // namespace
