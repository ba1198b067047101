// The unit, hero, drone and building script classes: their names against the reference lists, and a battle
// script that drives them through the exports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sources/gameplay/update_logic/battle_rig.h"
#include "tests/support/export_reference.h"

namespace {

using battle_test::BattleRig;

// Checks the script side of the battle logics from two directions. The first test compares the
// registered method and constant names with the reference lists. The second runs one script that
// creates a unit, a hero, a drone, a building and a timed updater and calls their methods. That
// script leaves its results in global variables, which eval reads back afterwards, and a single
// step then shows which script callbacks the logics make.
class LogicExportsTest : public BattleRig {};

// Whole lists are compared, so a method or constant that is added, renamed or dropped on one side
// only fails here. The last two checks read values through the script state, as a script would.
TEST_F(LogicExportsTest, NamesFollowTheReferenceLists) {
    EXPECT_EQ(support::registeredMethods<UpdateLogic>(), support::referenceNames("BasicUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<TimedEventsUpdater>(), support::referenceNames("TimedEventsUpdater"));
    EXPECT_EQ(support::registeredConstants("UnitUpdateLogic"), support::referenceNames("UnitUpdateLogic.constants"));
    EXPECT_EQ(support::registeredMethods<UnitUpdateLogic>(), support::referenceNames("UnitUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<HeroUpdateLogic>(), support::referenceNames("HeroUpdateLogic"));
    EXPECT_EQ(support::registeredConstants("HeroAbilityType"), support::referenceNames("HeroAbilityType.constants"));
    EXPECT_EQ(support::registeredConstants("UnitBuffType"), support::referenceNames("UnitBuffType.constants"));
    EXPECT_EQ(support::registeredMethods<Entity>(), support::referenceNames("Entity"));
    EXPECT_EQ(support::registeredConstants("DronUpdateLogic"), support::referenceNames("DronUpdateLogic.constants"));
    EXPECT_EQ(support::registeredMethods<DronUpdateLogic>(), support::referenceNames("DronUpdateLogic"));
    EXPECT_EQ(support::registeredMethods<BuildingUpdateLogic>(), support::referenceNames("BuildingUpdateLogic"));
    EXPECT_EQ(eval("DronUpdateLogic.stateNumStates"), "3");
    EXPECT_EQ(eval("UnitUpdateLogic.statePaused"), "2");
}

TEST_F(LogicExportsTest, ABattleScriptDrivesUnitsHeroesDronesAndBuildings) {
    // Results are assigned without local so that they outlive the chunk. The building is created
    // only after the searches, so no building can be their answer.
    ASSERT_TRUE(run(R"lua(
      local function spawn(name, x, y)
        local o = createGameObject(name)
        o:getGamePosition():setPosFromCenter(Vec2(x, y))
        return o, createPath(Vec2(x, y), 1, 1, 0, o)
      end
      local o, path = spawn("u", 20, 20)
      objects.u.answers.getUnitCType = 0
      objects.u.answers.getPriorityBuildingGroup = 0
      unitLogic = o:createUnitUpdateLogic(path)
      unitLogic:setIsEnemy(true)
      unitLogic:setUID(7)
      unitLogic:setupShield(2)
      unitLogic:setState(UnitUpdateLogic.stateAlive)
      unitLogic:addSpriteToUpdateList(nil, Vec2(0, 0), 0, false, false)
      unitLogic:removeSpriteFromUpdateList(nil)
      local h, heroPath = spawn("h", 22, 20)
      objects.h.answers.getUnitCType = 0
      heroLogic = h:createHeroUpdateLogic(heroPath)
      heroLogic:setHeroType(2)
      entity = heroLogic:addHeroEntity(Vec2(0, 0), 1)
      heroAsUnit = heroLogic:getUnitUpdateLogic()
      heroAsUnit:setUID(-1001)
      heroAsUnit:setIsEnemy(false)
      nearest = unitLogic:findNearestHero(3)
      target = unitLogic:findClosestBuilding(3)
      missing = unitLogic:findNearestHero(1)
      crowded = unitLogic:mayBeNeedAnotherPosNearTarget(h)
      local d, dronePath = spawn("d", 30, 30)
      drone = d:createDronUpdateLogic(dronePath)
      drone:setState(DronUpdateLogic.stateDead)
      local b = createGameObject("b")
      building = b:createBuildingUpdateLogic()
      building:setBuildingUID(77)
      building:setNeedExternalUpdate(true)
      destroyed = building:isStateDestroyed()
      local t = createGameObject("t")
      timed = t:createTimedEventsUpdater()
      noPath = createGameObject("p"):createUnitUpdateLogic(nil)
    )lua"));
    // The hero stands at (22, 20), 2 cells from the unit at (20, 20): a range of 3 reaches it, a
    // range of 1 gives nil.
    EXPECT_EQ(eval("nearest and nearest.name"), "h");
    // With priority group 0 and no building yet, the building search answers with the hero.
    EXPECT_EQ(eval("target and target.name"), "h");
    EXPECT_EQ(eval("missing"), "nil");
    EXPECT_EQ(eval("crowded"), "false");
    EXPECT_EQ(eval("entity"), "nil") << "no hero model is loaded";
    EXPECT_EQ(eval("destroyed"), "false");
    EXPECT_EQ(eval("noPath"), "nil");
    // The hero counts as a unit too. The drone, the building and the unit asked for without a path
    // add nothing.
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 2);
    EXPECT_EQ(HeroUpdateLogic::getNumHeroes(), 1);
    // Drops the lines gathered during the script, so that those read below come from the one step.
    heard();
    step();
    const std::vector<std::string> lines = heard();
    const auto heardLine = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(heardLine("u onShieldActivated"));
    EXPECT_TRUE(heardLine("b externalUpdate 0.033"));
    EXPECT_TRUE(heardLine("t update 0.033"));
    // A handle ends with its logic.
    ASSERT_TRUE(run("objects.b.object:removeSelf()"));
    // The script variable still holds its handle after the object has gone, and a call through it
    // gives nil.
    EXPECT_EQ(eval("building:isStateDestroyed()"), "nil");
    asserts.take();
}

}  // namespace
