// Building logics: binding to the star base's building, forwarding damage and healing, the script's per-step hook,
// and the logic that hands each step to the script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace {

using battle_test::BattleRig;
using Lines = std::vector<std::string>;

// Runs native building logics on the battle rig and checks which calls arrive at the script. The
// rig's object tables write the calls they get into a record, and a test compares the lines it
// takes out with the ones it expects. Taking the lines empties the record, so tests call heard()
// just before the part they measure. Only the binding test loads a star base; the others run
// without one.
class BuildingLogicTest : public BattleRig {};

// Healing arrives as receiveDamage with the sign turned: heal(4) is heard as -4. An amount of
// 0.001 is dropped while 0.002 passes, and negative amounts are dropped in both directions.
TEST_F(BuildingLogicTest, DamageAndHealingAboveTheThresholdReachTheScript) {
    BuildingUpdateLogic* b = update_logic_export::createBuildingUpdateLogic(object("b", {30, 30}));
    answer("b", "receiveDamage", "true");
    struct Case {
        float damage;
        float healing;
        Lines expected;
        bool healed;
    };
    const Case cases[] = {
        {0.001f, 0.001f, {}, false},
        {0.002f, 0.0f, {"b receiveDamage 0.002"}, false},
        {0.0f, 4.0f, {"b receiveDamage -4"}, true},
        {-3.0f, -3.0f, {}, false},
    };
    for (const Case& c : cases) {
        heard();
        b->receiveDamage(c.damage);
        EXPECT_EQ(b->heal(c.healing), c.healed);
        EXPECT_EQ(heard(), c.expected) << c.damage << " " << c.healing;
    }
}

TEST_F(BuildingLogicTest, BindingFollowsTheStarBase) {
    attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40}, {gameAPI::Building::btWall, 12, 44, 44}});
    BuildingUpdateLogic* unbound = update_logic_export::createBuildingUpdateLogic(object("u", {30, 30}));
    EXPECT_FALSE(unbound->isStateDestroyed());
    EXPECT_EQ(unbound->getGroup(), 6);
    unbound->setBuildingUID(99);
    EXPECT_EQ(unbound->getModel(), nullptr);
    EXPECT_EQ(unbound->getGroup(), 6);

    BuildingUpdateLogic* mine = update_logic_export::createBuildingUpdateLogic(object("m", {40, 40}));
    mine->setBuildingUID(11);
    ASSERT_NE(mine->getModel(), nullptr);
    EXPECT_EQ(mine->getGroup(), gameAPI::Building::bgResource);
    EXPECT_FALSE(mine->isStateDestroyed());
    // Health of 0.0009 is still above zero but already counts as destroyed, so the state is not a
    // plain comparison with zero.
    mine->getModel()->setCurrentHealth(0.0009);
    EXPECT_TRUE(mine->isStateDestroyed());
    EXPECT_EQ(BuildingUpdateLogic::findByBuildingUID(11), mine);
    EXPECT_EQ(BuildingUpdateLogic::findByBuildingUID(99), nullptr) << "an unbound logic is found by no uid";
    // Two logics exist at this point, at indices 0 and 1, so 2 is the first index out of range: it
    // gives null and raises the assertion taken below.
    EXPECT_EQ(BuildingUpdateLogic::getBuilding(2), nullptr);
    EXPECT_EQ(asserts.take(), (Lines{"index >= 0 && index < mBuildings.size()"}));
}

TEST_F(BuildingLogicTest, TheExternalUpdateRunsWhileAskedFor) {
    BuildingUpdateLogic* b = update_logic_export::createBuildingUpdateLogic(object("b", {30, 30}));
    heard();
    // Of the three steps only the middle one, run with the flag set, may leave a line.
    step();
    b->setNeedExternalUpdate(true);
    step();
    b->setNeedExternalUpdate(false);
    step();
    EXPECT_EQ(heard(), (Lines{"b externalUpdate 0.033"}));
    EXPECT_EQ(sceneObjectCount(), 1) << "a building's step never ends its object";
}

TEST_F(BuildingLogicTest, ATimedEventsUpdaterEndsItsObjectWhenTheScriptSaysSo) {
    GameLuaObject* keeper = object("t", {30, 30});
    update_logic_export::createTimedEventsUpdater(keeper);
    heard();
    step();
    step();
    EXPECT_EQ(heard(), (Lines{"t update 0.033", "t update 0.033"}));
    // The rig's tables answer update with true by default, which kept the object through the first
    // two steps; a single false removes it within the same step.
    answer("t", "update", "false");
    step();
    EXPECT_EQ(sceneObjectCount(), 0);
}

}  // namespace
