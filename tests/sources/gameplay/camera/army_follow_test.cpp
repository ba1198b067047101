// The game camera following the attacking army in a battle: real unit logics on the base map, the attack base's
// headquarters and the renderer's 2D camera on a GL context.
#include <gtest/gtest.h>

#include <algorithm>

#include "ZEVEngine/native/graphics/Render.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/map/map_geometry.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/sprite_scene.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// The fixture base's headquarters stands at model cell (38, 38): on the map two cells further, 3 x 3 cells large.
const Vec2 kHqCentreCell(38 + 2 + 1.5f, 38 + 2 + 1.5f);

// The default tolerance suits a single exact step; callers that only wait for the camera to settle
// pass 0.5.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-2f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class ArmyFollowTest : public battle_test::BattleRig {
protected:
    // The camera is touched only once the renderer runs: a failed ASSERT_TRUE leaves SetUp at
    // once, and gtest then skips the test body but still calls TearDown.
    void SetUp() override {
        BattleRig::SetUp();
        support::writeSpriteShaders(*storage);
        ASSERT_TRUE(gl.startRenderer());
        camerahlx::init();
        camerahlx::setPos(camerahlx::aForce, kStart.x, kStart.y);
    }
    // Undoes SetUp in reverse. Following is switched off first because the tests turn it on, and
    // the first one relies on a camera that does not follow until asked.
    void TearDown() override {
        camerahlx::enableFollowingArmy(false);
        camerahlx::shutdown();
        gl.stopRenderer();
        BattleRig::TearDown();
    }

    // Where following leads: halfway between the army's centre and the headquarters, in scaled space.
    static Vec2 followTarget(const Vec2& armyCell) {
        // The scale is read at the call, so a target computed here holds only while the zoom stays
        // as it is.
        return camerahlx::getScale() * (map::cellToPos(armyCell) + map::cellToPos(kHqCentreCell)) / 2.0f;
    }
    // A camera centre keeps half a view, 160 x 120 points, away from each map edge. std::clamp
    // needs its lower bound below the upper one, so the scaled map must be at least as large as
    // the view.
    static Vec2 clamped(const Vec2& p) {
        const Vec2 scaledMap = map::getMapSizeInPoints() * camerahlx::getScale();
        return Vec2(std::clamp(p.x, kWidth / 2.0f, scaledMap.x - kWidth / 2.0f),
                    std::clamp(p.y, kHeight / 2.0f, scaledMap.y - kHeight / 2.0f));
    }

    const Vec2 kStart{1500.0f, 900.0f};
    support::GlRig gl{kWidth, kHeight, false};
};

TEST_F(ArmyFollowTest, MovesFourPercentTowardsTheArmyAndTheHeadquartersPerUpdate) {
    attackBase({});
    // Only a and b may count: their mean is ((30.5 + 40.5) / 2, (30.5 + 50.5) / 2) = (35.5, 40.5).
    // Counting the fallen one as well would move it to (50.5, 53.8).
    unit("a", Vec2(30.5f, 30.5f));
    unit("b", Vec2(40.5f, 50.5f));
    unit("fallen", Vec2(80.5f, 80.5f))->setState(UnitUpdateLogic::stateDead);
    UnitUpdateLogic* released = unit("released", Vec2(2.5f, 2.5f));
    released->removeAllSpritesFromUpdateList();
    const Vec2 target = followTarget(Vec2(35.5f, 40.5f));
    // If the target needed clamping, the four per cent below would be measured towards a point the
    // camera cannot reach.
    ASSERT_EQ(clamped(target), target);

    camerahlx::update(1.0f / 30.0f);
    EXPECT_EQ(camerahlx::getPos(), kStart) << "following starts only when asked";
    camerahlx::enableFollowingArmy(true);
    camerahlx::update(1.0f / 30.0f);
    expectNear(camerahlx::getPos(), kStart + (target - kStart) * 0.04f);
    // With 4% of the remaining way per update, 400 updates leave 0.96^400, less than a millionth
    // of it, so half a point of tolerance is ample.
    for (int i = 0; i < 400; ++i) camerahlx::update(1.0f / 30.0f);
    expectNear(camerahlx::getPos(), target, 0.5f);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ArmyFollowTest, FollowsUnitsAsTheyWalkAndForgetsRemovedOnes) {
    attackBase({});
    UnitUpdateLogic* walker = unit("walker", Vec2(10.5f, 10.5f));
    UnitUpdateLogic* stayer = unit("stayer", Vec2(60.5f, 20.5f));
    ASSERT_TRUE(walker->getPath()->gotoPos(Vec2(10.5f, 20.5f)));
    camerahlx::enableFollowingArmy(true);
    // The cap of 900 frames ends the loop for a walker that never arrives; the isFinished check
    // after it tells the two exits apart.
    for (int frame = 0; frame < 30 * 30 && !walker->getPath()->isFinished(); ++frame) {
        step();
        camerahlx::update(GameLuaObject::kFixedStep);
    }
    // The walker may stop short of its goal at y 20.5, so the expected mean uses the centre it
    // really reached.
    const Vec2 walked = walker->getCenter();
    EXPECT_TRUE(walker->getPath()->isFinished());
    EXPECT_GT(walked.y, 18.0f) << "the walker came within its range of the goal";
    for (int i = 0; i < 400; ++i) camerahlx::update(1.0f / 30.0f);
    expectNear(camerahlx::getPos(), clamped(followTarget((walked + stayer->getCenter()) / 2.0f)), 0.5f);

    // With the walker's object gone only the stayer is left, and the mean becomes its own centre.
    map::removeGameObject(objectOf(walker));
    const Vec2 before = camerahlx::getPos();
    for (int i = 0; i < 400; ++i) camerahlx::update(1.0f / 30.0f);
    EXPECT_NE(camerahlx::getPos(), before);
    expectNear(camerahlx::getPos(), clamped(followTarget(stayer->getCenter())), 0.5f);
}

TEST_F(ArmyFollowTest, WithoutUnitsOrHeadquartersNothingMoves) {
    camerahlx::enableFollowingArmy(true);
    attackBase({});
    camerahlx::update(1.0f / 30.0f);
    EXPECT_EQ(camerahlx::getPos(), kStart) << "no units in play";
    EXPECT_TRUE(asserts.take().empty());

    // Now the reverse case: a unit is in play but the base is gone. The exact one-entry list also
    // shows that one update reports the missing headquarters once.
    gameAPI::profile::releaseStarBase();
    unit("a", Vec2(30.5f, 30.5f));
    camerahlx::update(1.0f / 30.0f);
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"hqBuilding"})) << "no base, no headquarters";
    EXPECT_EQ(camerahlx::getPos(), kStart);
}

}  // namespace
