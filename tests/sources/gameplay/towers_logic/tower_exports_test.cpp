// The six tower script classes: their names against the reference lists, and a tower script that configures and
// steers a tower through them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sources/gameplay/towers_logic/tower_rig.h"
#include "tests/support/export_reference.h"

namespace {

using battle_test::TowerRig;
using namespace towers_logic;

// Checks the script side of the towers in two ways: the method names each class registers must
// equal its reference list, and one Lua script drives a rocket launcher from creation to its first
// shot. The script leaves its results in Lua globals, which the test reads back as text through
// eval. What the tower does in a battle step is read from the lines returned by heard().
class TowerExportsTest : public TowerRig {};

TEST_F(TowerExportsTest, NamesFollowTheReferenceLists) {
    EXPECT_EQ(support::registeredMethods<GatlingUpdateLogic>(), support::referenceNames("GatlingUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<PlasmaUpdateLogic>(), support::referenceNames("PlasmaUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<TeslaUpdateLogic>(), support::referenceNames("TeslaUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<RocketLauncherUpdateLogic>(),
              support::referenceNames("RocketLauncherUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<MultiRocketUpdateLogic>(), support::referenceNames("MultiRocketUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<AntiAirUpdateLogic>(), support::referenceNames("AntiAirUpdateLogic"));
}

TEST_F(TowerExportsTest, ATowerScriptConfiguresAndSteersItsTower) {
    // The unit stands five cells from the tower, inside the range of 10 and beyond the dead zone
    // of 1, so the first step can take it as the target.
    unit("u", {25, 20});
    ASSERT_TRUE(run(R"lua(
      local o = createGameObject("t")
      o:getGamePosition():setPosFromCenter(Vec2(20, 20))
      tower = o:createRocketLauncherUpdateLogic()
      tower:setAttackRange(10)
      tower:setDeadZone(1)
      tower:setDPS(12)
      tower:setAttackCycleTime(0.5)
      tower:setTargetType(2)
      tower:setBulletSpeed(50)
      tower:setShootingAnimationTotalTime(0.2)
      tower:setGameAPIUID(5)
      tower:setSpriteNames("rocket_%d_%d", nil)
      tower:setNeedExternalUpdate(true)
      dps = tower:getDPS()
      active = tower:isActive()
      asBuilding = tower:asBuildingUpdateLogic()
      inside = tower:isPointInside(Vec2(0, 0))
      sprite = tower:getSprite()
    )lua"));
    EXPECT_EQ(eval("dps"), "12");
    EXPECT_EQ(eval("active"), "true");
    EXPECT_EQ(eval("asBuilding:isHacking()"), "false");
    EXPECT_EQ(eval("inside"), "false") << "no turret sprite yet";
    EXPECT_EQ(eval("sprite"), "nil");
    // Drops the lines recorded during the setup, so that the next heard() holds just those of one
    // step.
    heard();
    step();
    std::vector<std::string> lines = heard();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "t externalUpdate 0.033"), lines.end());
    bool spawned = false;
    // The line must begin with this text. Five cells at a bullet speed of 50 take 0.1 s, which
    // agrees with the 0.100 expected here.
    for (const std::string& line : lines) spawned |= line.rfind("t spawnBulletEffects 0.100 u", 0) == 0;
    EXPECT_TRUE(spawned);
    EXPECT_EQ(eval("tower:getDirection()"), "4");
    ASSERT_TRUE(run("tower:pause(); tower:clearTarget()"));
    EXPECT_EQ(eval("tower:isActive()"), "false");
    EXPECT_EQ(eval("tower:getTargetsAvg()"), "0");
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"v"})) << "a nil shadow name is stored as an empty text";
}

}  // namespace
