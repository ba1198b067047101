// Ground rectangles under walls being placed: green where a 2 x 2 footprint fits, red where it does not, moving
// with the group; clearing, and walls that end during the drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameplay/placement_rects/WallsHelper.h"
#include "tests/sources/gameplay/effects/effect_rig.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace {

// Drives the one shared WallsHelper through a drag: a wall is added with its offset from the
// group, setPosition moves the group, and the wall's position, its sprite and its ground rectangle
// are read back. The fixture supplies what the helper looks up elsewhere, the path finder's grid
// of free cells and the two ground materials found by name. Ownership is checked by counting live
// sprites against a baseline, since the helper makes and destroys the rectangles while the wall
// sprites stay with the test. The helper outlives each test, so the fixture empties it before the
// materials and the grid go.
Vec2 centreOf(const Sprite* s) { return Vec2(s->getX() + s->getWidth() / 2, s->getY() + s->getHeight() / 2); }

class WallsHelperTest : public EffectRig {
protected:
    void SetUp() override {
        EffectRig::SetUp();
        pathFinder::init(map::kMapCells, map::kMapCells);
        // The names matter: the tests find these materials again through Material::get, and
        // groundSprite's material is compared with them.
        for (const char* name : {"ground_rect_red", "ground_rect_green"}) {
            Texture* texture = Texture::create(tfRGBA8888, 4, 4, 0xffffffffu, name);
            materials.push_back(Material::create(texture, name));
            // The fixture gives up its own reference to the texture here and keeps just the
            // materials.
            texture->release();
        }
        // Taken last, so that sprites made during set-up are part of the baseline and the tests
        // count just their own.
        spritesBefore = Sprite::getNumObtained();
    }
    void TearDown() override {
        // The helper is shared by all tests, so walls left in it would carry over into the next
        // one.
        WallsHelper::getInstance()->clearAll();
        for (Material* m : materials) m->release();
        pathFinder::shutdown();
        EffectRig::TearDown();
    }
    // The ground rectangle is the newest sprite: found as the one on layer 1001.
    static Sprite* groundSprite() {
        // Walks the global sprite list and returns the first match, so with several walls added it
        // finds just one of their rectangles.
        for (Sprite* s = Sprite::getRoot(); s; s = s->getNext())
            if (s->getLayer() == 1001) return s;
        return nullptr;
    }
    // One owned reference each, released in TearDown; a test that releases one itself must also
    // take it out of this list.
    std::vector<Material*> materials;
    int32_t spritesBefore = 0;
};

TEST_F(WallsHelperTest, AWallOverATakenCellTurnsRedAndGreenAgainOnFreeGround) {
    WallsHelper* helper = WallsHelper::getInstance();
    helper->setPosition(Vec2(20, 20));  // nothing to move yet
    GamePosition wall;
    wall.setSize(2);
    Sprite* wallSprite = sprite();
    helper->addWall(&wall, wallSprite, Vec2(1, 0));
    Sprite* ground = groundSprite();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getMaterial(), Material::get("ground_rect_green"));

    // With the group at (40, 40) the wall stands at (41, 40) and its 2 x 2 footprint begins on
    // this cell, so one taken cell is enough for red.
    pathFinder::setFree(41, 40, false);
    struct Row {
        Vec2 cell;
        const char* material;
    };
    // The second visit to (20, 20) shows that red is not permanent. Nothing here takes cells near
    // (2, 2), so the red expected there does not come from setFree.
    for (const Row& row : {Row{{20, 20}, "ground_rect_green"}, Row{{40, 40}, "ground_rect_red"},
                           Row{{20, 20}, "ground_rect_green"}, Row{{2, 2}, "ground_rect_red"}}) {
        SCOPED_TRACE(row.material);
        helper->setPosition(row.cell);
        // The offset given to addWall is added to the group's cell: (20, 20) puts the wall at (21,
        // 20).
        const Vec2 at = row.cell + Vec2(1, 0);
        EXPECT_EQ(ground->getMaterial(), Material::get(row.material));
        EXPECT_EQ(wall.getPosition(), at);
        const Vec2 wallCentre = centreOf(wallSprite);
        const Vec2 groundCentre = centreOf(ground);
        EXPECT_NEAR(wallCentre.x, map::cellToPos(at).x, 1e-3f);
        EXPECT_NEAR(wallCentre.y, map::cellToPos(at).y, 1e-3f);
        // The rectangle is centred on the whole footprint, half a cell further on both axes than
        // the wall sprite: for a wall at (21, 20) that is (21.5, 20.5).
        EXPECT_NEAR(groundCentre.x, map::cellToPos(at + Vec2(0.5f)).x, 1e-3f);
        EXPECT_NEAR(groundCentre.y, map::cellToPos(at + Vec2(0.5f)).y, 1e-3f);
    }
    wallSprite->destroy();
}

TEST_F(WallsHelperTest, ScriptsCallTheOneHelperOnTheClassTable) {
    GamePosition wall;
    wall.setSize(2);
    Sprite* wallSprite = sprite();
    lua_State* L = luaZev::getLuaState();
    luaPushObject(L, &wall, "luaL_GamePosition");
    lua_setglobal(L, "wall");
    luaPushObject(L, wallSprite, "luaL_Sprite");
    lua_setglobal(L, "wallSprite");
    // The colon passes the class table itself as self, so this call works without an instance; the
    // later getInstance call goes through the object instead.
    ASSERT_TRUE(run("WallsHelper:addWall(wall, wallSprite, {x = 1, y = 0})\n"
                    "WallsHelper:setPosition({x = 20, y = 20})"));
    EXPECT_EQ(wall.getPosition(), Vec2(21, 20));
    EXPECT_NE(groundSprite(), nullptr);
    ASSERT_TRUE(run("WallsHelper.getInstance(WallsHelper):setPosition({x = 30, y = 30})"));
    EXPECT_EQ(wall.getPosition(), Vec2(31, 30)) << "the object reaches the same helper";
    ASSERT_TRUE(run("WallsHelper:clearAll()"));
    EXPECT_EQ(groundSprite(), nullptr);
    wallSprite->destroy();
}

TEST_F(WallsHelperTest, ClearingTwiceIsHarmlessAndWallsThatEndedAreSkipped) {
    WallsHelper* helper = WallsHelper::getInstance();
    {
        // Both the position and the sprite end with this block while the helper still lists the
        // wall, so the next setPosition meets an entry with neither.
        auto gone = std::make_unique<GamePosition>();
        Sprite* goneSprite = sprite();
        helper->addWall(gone.get(), goneSprite, Vec2(0, 0));
        goneSprite->destroy();
    }
    GamePosition kept;
    Sprite* keptSprite = sprite();
    helper->addWall(&kept, keptSprite, Vec2(2, 0));
    helper->setPosition(Vec2(30, 30));
    EXPECT_EQ(kept.getPosition(), Vec2(32, 30));
    // The rectangle of the ended wall is still counted: skipping a wall does not destroy its
    // rectangle, clearAll does.
    EXPECT_EQ(Sprite::getNumObtained(), spritesBefore + 3) << "two ground rectangles and the kept wall";
    helper->clearAll();
    helper->clearAll();
    EXPECT_EQ(Sprite::getNumObtained(), spritesBefore + 1);
    // Moving the group after clearing must cope with an empty list.
    helper->setPosition(Vec2(10, 10));
    keptSprite->destroy();
}

TEST_F(WallsHelperTest, TheStarBasesTeardownClearsTheWalls) {
    GamePosition wall;
    Sprite* wallSprite = sprite();
    WallsHelper::getInstance()->addWall(&wall, wallSprite, Vec2(0, 0));
    EXPECT_EQ(Sprite::getNumObtained(), spritesBefore + 2) << "the wall and its ground rectangle";
    {
        auto answer = support::profile_builder::answerForMode(gameAPI::modeGuest);
        answer.mutable_star_base()->clear_builds();
        // Built just to be destroyed at the end of the block; its destructor is what clears the
        // helper.
        gameAPI::StarBase base(&answer);
    }
    EXPECT_EQ(Sprite::getNumObtained(), spritesBefore + 1);
    const Vec2 before = wall.getPosition();
    WallsHelper::getInstance()->setPosition(Vec2(30, 30));
    EXPECT_EQ(wall.getPosition(), before) << "forgotten";
    // Drops whatever asserts were recorded up to here without checking them.
    asserts.take();
    wallSprite->destroy();
}

// A script ends the newest sprite, the ground rectangle of the wall just added, through the registry of live
// objects (as the fault search does), and another sprite takes the freed slot; or the red material goes while the
// helper holds it. The drag goes on moving the wall and leaves the other sprite alone.
TEST_F(WallsHelperTest, AGroundRectangleOrMaterialEndedDuringTheDragIsSkipped) {
    // The order counts: the second pass releases the red material for good, and SetUp does not run
    // again between passes.
    for (const bool groundEnds : {true, false}) {
        SCOPED_TRACE(groundEnds ? "the ground rectangle ends" : "the red material goes");
        WallsHelper* helper = WallsHelper::getInstance();
        GamePosition wall;
        wall.setSize(2);
        Sprite* wallSprite = sprite();
        helper->addWall(&wall, wallSprite, Vec2(0, 0));
        Sprite* ground = groundSprite();
        ASSERT_NE(ground, nullptr);
        Sprite* other = nullptr;
        if (groundEnds) {
            ASSERT_STREQ(lifetime::liveKindAt(lifetime::liveCount() - 1), "sprite");
            // The newest live object is the last in the registry. From here on `ground` points to
            // an ended sprite and must not be read in this pass.
            ASSERT_TRUE(lifetime::endLiveAt(lifetime::liveCount() - 1));
            ASSERT_EQ(groundSprite(), nullptr);
            other = sprite();
            other->setPosition(7, 7);
        } else {
            Material* red = Material::get("ground_rect_red");
            // Taken out of the list first, because TearDown would otherwise release the same
            // reference a second time.
            materials.erase(std::find(materials.begin(), materials.end(), red));
            red->release();
            ASSERT_EQ(Material::get("ground_rect_red"), nullptr);
        }
        pathFinder::setFree(41, 40, false);
        // The footprint from (40, 40) covers the taken cell (41, 40), so the helper would want red
        // here.
        helper->setPosition(Vec2(40, 40));
        EXPECT_EQ(wall.getPosition(), Vec2(40, 40));
        if (other) {
            EXPECT_EQ(other->getX(), 7.0f);
            // Both sprites came from the same rig call, so equal materials mean that the helper
            // did not paint the newcomer in the slot.
            EXPECT_EQ(other->getMaterial(), wallSprite->getMaterial());
        } else {
            EXPECT_EQ(ground->getMaterial(), Material::get("ground_rect_green")) << "no red to turn to";
        }
        helper->clearAll();
        if (other) {
            EXPECT_EQ(other->getX(), 7.0f) << "clearing destroys only the helper's own rectangles";
            other->destroy();
        }
        EXPECT_EQ(Sprite::getNumObtained(), spritesBefore + 1);
        wallSprite->destroy();
        // Frees the cell again so that the next pass starts from the same grid.
        pathFinder::setFree(41, 40, true);
    }
}

TEST_F(WallsHelperTest, AWallWithoutItsPositionOrSpriteIsRefused) {
    WallsHelper* helper = WallsHelper::getInstance();
    GamePosition wall;
    const Vec2 before = wall.getPosition();
    Sprite* wallSprite = sprite();
    struct Row {
        GamePosition* position;
        Sprite* sprite;
    };
    // Each missing half is tried alone and then both together, since one null is enough for
    // refusal.
    for (const Row& row : {Row{nullptr, wallSprite}, Row{&wall, nullptr}, Row{nullptr, nullptr}}) {
        helper->addWall(row.position, row.sprite, Vec2(1, 1));
        EXPECT_EQ(groundSprite(), nullptr) << "no ground rectangle for a refused wall";
    }
    helper->setPosition(Vec2(30, 30));
    EXPECT_EQ(wall.getPosition(), before) << "a refused wall is never moved";
    EXPECT_EQ(Sprite::getNumObtained(), spritesBefore + 1);
    wallSprite->destroy();
}

}  // namespace
