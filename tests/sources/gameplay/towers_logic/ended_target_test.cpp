// Units and buildings that scripts end in the middle of a battle step leave nothing behind that points at them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sources/gameplay/towers_logic/tower_rig.h"

namespace {

using battle_test::TowerRig;
using namespace towers_logic;

// Ends units from Lua while towers aim, bullets fly and splashes loop, then keeps stepping the
// towers to show that they drop the ended units and go on. The first two tests end units from
// inside a damage call; the third ends one between steps, for a tower that found no room in the
// tower list. The first and third check beforehand that the target is held and bullets are in
// flight, since otherwise there would be nothing to forget.
class EndedTargetTest : public TowerRig {};

TEST_F(EndedTargetTest, AUnitEndedWhileTowersAimAndBulletsFlyIsForgotten) {
    auto* rockets = tower(&tower_export::createRocketLauncherUpdateLogic, "rockets", {20, 20});
    rockets->setBulletSpeed(10.0f);
    auto* tesla = tower(&tower_export::createTeslaUpdateLogic, "tesla", {20, 22});
    tesla->setLightningsDelays(0.01f, 0.5f);
    tesla->setAdditionalAttackRange(3.0f);
    UnitUpdateLogic* doomed = unit("doomed", {24, 21});
    unit("other", {25, 21});
    // Three short steps are enough to take a target and fire, yet too few for every rocket to
    // land, so the checks below find bullets in flight.
    for (int i = 0; i < 3; ++i) {
        rockets->update(0.02f);
        tesla->update(0.02f);
    }
    ASSERT_EQ(rockets->getTarget().getUnit(), doomed);
    ASSERT_GT(rockets->getNumBullets(), 0);
    ASSERT_GT(tesla->getNumBullets(), 0) << "child lightnings with the doomed unit as their source";
    // The next hit ends the unit's object from inside its own damage call.
    answer("doomed", "receiveDamage", "function(self) self.object:removeSelf() end");
    // Made only after the deadly answer is armed, so that its first shot ends the unit. From (20,
    // 24) the doomed unit is 5 cells away and the other about 5.8.
    GatlingUpdateLogic* gun = gatling("gun", {20, 24});
    gun->update(0.02f);
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 1);
    // Checked before the rocket tower steps again: the target goes as the unit ends, not at the
    // tower's next update.
    EXPECT_FALSE(rockets->getTarget().hasTarget());
    heard();
    // 40 steps of 0.02 add 0.8 to the clock, time for the bullets and lightnings that still
    // involve the ended unit to play out.
    for (int i = 0; i < 40; ++i) {
        rockets->update(0.02f);
        tesla->update(0.02f);
        gun->update(0.02f);
    }
    for (TowerLogicBase* t : {static_cast<TowerLogicBase*>(rockets), static_cast<TowerLogicBase*>(tesla),
                              static_cast<TowerLogicBase*>(gun)})
        EXPECT_EQ(t->getTarget().getUnit(), UnitUpdateLogic::getUnit(0)) << "the towers take the other unit";
    bool childSeen = false;
    for (const std::string& line : heard())
        childSeen |= line == "tesla startSmallChildLightningFx nil other";
    EXPECT_TRUE(childSeen) << "a child lightning whose source ended names none";
}

TEST_F(EndedTargetTest, SplashesSurviveScriptsEndingUnitsInTheLoop) {
    auto* salvo = tower(&tower_export::createMultiRocketUpdateLogic, "salvo", {20, 20});
    salvo->setTimeToTarget(0.01f);
    salvo->setSplashRange(3.0f);
    salvo->setPrepareForAttackState(1);
    salvo->setPrepareForAttackState(2);
    auto* flak = tower(&tower_export::createAntiAirUpdateLogic, "flak", {20, 22});
    flak->setSplashRange(3.0f);
    flak->setBulletSpeed(100.0f);
    unit("u", {25, 20});
    // The four share one cell, one behind u and within the splash range of 3. If a is visited
    // first it ends b and then itself, and c does the same with d, so the loop meets entries that
    // ended under it.
    for (const char* name : {"a", "b", "c", "d"}) unit(name, {26, 20});
    // Each splashed unit ends itself and the next one.
    run(R"lua(
      local order = { "a", "b", "c", "d" }
      for i, name in ipairs(order) do
        objects[name].answers.receiveDamage = function(self)
          local nextOne = objects[order[i + 1] ]
          if nextOne and nextOne.object then nextOne.object:removeSelf() nextOne.object = nil end
          if self.object then self.object:removeSelf() self.object = nil end
        end
      end
    )lua");
    for (int i = 0; i < 30; ++i) {
        salvo->update(0.02f);
        flak->update(0.02f);
    }
    // Only u is left, as its table has no answer that ends it.
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 1);
    EXPECT_EQ(UnitUpdateLogic::getUnit(0)->getOwnerRef(), objectOf(UnitUpdateLogic::getUnit(0))->getLuaObj());
}

TEST_F(EndedTargetTest, ATowerBeyondAFullTowerListLosesATargetThatEnded) {
    // The list is full: the next tower is stepped by its object but walked by no one.
    for (int32_t i = 0; i < TowerLogicBase::kMaxTowers; ++i)
        gatling("full" + std::to_string(i), {2.0f + static_cast<float>(i % 8), 60.0f + static_cast<float>(i / 8)});
    // The list refuses this tower with one assertion, but the tower exists all the same and can be
    // stepped by hand.
    auto* late = tower(&tower_export::createRocketLauncherUpdateLogic, "late", {20, 20});
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"canAdd()"}));
    ASSERT_EQ(TowerLogicBase::getNumTowers(), TowerLogicBase::kMaxTowers);
    late->setBulletSpeed(10.0f);
    UnitUpdateLogic* doomed = unit("doomed", {24, 21});
    for (int i = 0; i < 3; ++i) late->update(0.02f);
    ASSERT_EQ(late->getTarget().getUnit(), doomed);
    ASSERT_GT(late->getNumBullets(), 0);
    // A script ends the unit; the sweep frees it before the tower's next step.
    ASSERT_TRUE(run("objects.doomed.object:removeSelf()"));
    // After the sweep a pointer kept by the tower would dangle, so the target is checked before
    // the tower's next update.
    graveyard::sweep();
    EXPECT_FALSE(late->getTarget().hasTarget());
    for (int i = 0; i < 40; ++i) late->update(0.02f);
    EXPECT_EQ(late->getNumBullets(), 0) << "the rockets at the ended unit fell without a hit";
    EXPECT_FALSE(late->getTarget().hasTarget());
}

}  // namespace
