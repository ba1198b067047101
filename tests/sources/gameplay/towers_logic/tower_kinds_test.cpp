// The six tower kinds: lightning chains, prepared salvos, delayed anti-air shots, the hidden plasma tower, and
// what fights by itself in a replay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"

namespace {

using battle_test::TowerRig;
using Lines = std::vector<std::string>;
using namespace towers_logic;

// Steps single towers by hand, mostly by 0.02 s, and judges them by the script calls that their
// objects receive. A recorded line starts with the object's name, then the method and its
// arguments. Reading the lines also empties the record, so each check covers what happened since
// the one before, and the order of updates and checks is part of every test. Towers keep the rig's
// cycle of 0.5 s and range of 10 cells unless a test sets its own.
class TowerKindsTest : public TowerRig {
protected:
    // The lines heard that name the method.
    Lines calls(const std::string& method) {
        // Lines of other methods are dropped along with the record, so two methods can't be
        // checked by two calls in a row; a test that needs both keeps the result of heard()
        // instead.
        Lines found;
        for (const std::string& line : heard())
            if (line.find(" " + method) != std::string::npos) found.push_back(line);
        return found;
    }
};

// The second delay starts when the first lightning arrives. With an additional range of 2, a and b
// are one cell from u and get child lightnings, while far is three cells away and gets none. The
// friend is nearest to both the tower and u, yet is neither aimed at nor chained to.
TEST_F(TowerKindsTest, TeslaLightningChainsToUnitsAroundTheFirstHit) {
    TeslaUpdateLogic* t = tower(&tower_export::createTeslaUpdateLogic, "t", {20, 20});
    t->setLightningsDelays(0.05f, 0.05f);
    t->setAdditionalAttackRange(2.0f);
    unit("u", {25, 20});
    unit("a", {26, 20});
    unit("b", {25, 21});
    unit("far", {28, 20});
    unit("friend", {24, 20}, false);
    heard();
    // Fired at the first step, the lightning arrives after three more.
    for (int i = 0; i < 4; ++i) t->update(0.02f);
    Lines first = calls("startFirstLightningFx");
    EXPECT_EQ(first, (Lines{"t startFirstLightningFx u"}));
    // Another 0.06 s passes the child delay of 0.05 s. The check above emptied the record, so
    // child lightnings that came too early would be missing here.
    for (int i = 0; i < 3; ++i) t->update(0.02f);
    EXPECT_EQ(calls("startSmallChildLightningFx"),
              (Lines{"t startSmallChildLightningFx u a", "t startSmallChildLightningFx u b"}));
}

TEST_F(TowerKindsTest, TeslaMakesNoChildLightningAtABuilding) {
    attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40}});
    TeslaUpdateLogic* t = tower(&tower_export::createTeslaUpdateLogic, "t", {20, 20});
    t->setLightningsDelays(0.01f, 0.01f);
    t->setAdditionalAttackRange(5.0f);
    update_logic_export::createBuildingUpdateLogic(object("mine", {25, 20}))->setBuildingUID(11);
    unit("near", {25, 21});
    // Hacking turns the tower on buildings. The unit one cell from the mine is well within the
    // additional range of 5, so a lack of child lightnings can't be blamed on distance.
    t->addHacking(5.0f, 1.0f);
    heard();
    // Four steps of 0.02 s leave room for both delays of 0.01 s, so a child lightning would have
    // shown by now.
    for (int i = 0; i < 4; ++i) t->update(0.02f);
    Lines lines = heard();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "t startFirstLightningFx mine"), lines.end());
    for (const std::string& line : lines) EXPECT_EQ(line.find("startSmallChildLightningFx"), std::string::npos);
}

// The tower fires in state 2 alone. In state 0 it asks its script to prepare, and the script
// answers by setting 1 and then 2. The setter accepts 1 from any state, but 0 and 2 just from 1;
// another change raises the assertion and is stored even so.
TEST_F(TowerKindsTest, MultiRocketFiresOnlyWhenPrepared) {
    MultiRocketUpdateLogic* t = tower(&tower_export::createMultiRocketUpdateLogic, "t", {20, 20});
    t->setTimeToTarget(0.05f);
    t->setSplashRange(1.5f);
    unit("u", {25, 20});
    for (int32_t state : {0, 1}) {
        // State 0 is where the tower starts, and setting 0 over 0 would raise the assertion, so
        // the first pass leaves the state alone.
        if (state == 1) t->setPrepareForAttackState(1);
        heard();
        // Thirty steps are 0.6 s, longer than the cycle of 0.5 s, so a shot would have been due.
        // The target check below shows that the tower isn't idle for want of an enemy.
        for (int i = 0; i < 30; ++i) t->update(0.02f);
        EXPECT_TRUE(calls("spawnBulletEffects").empty()) << "state " << state;
        EXPECT_TRUE(t->getTarget().hasTarget());
    }
    heard();
    t->setPrepareForAttackState(0);
    t->update(0.02f);
    EXPECT_EQ(calls("prepareForAttack"), (Lines{"t prepareForAttack"}));
    t->setPrepareForAttackState(1);
    t->setPrepareForAttackState(2);
    t->update(0.02f);
    EXPECT_EQ(calls("spawnBulletEffects").size(), 1u) << "prepared, it fires";
    EXPECT_TRUE(asserts.take().empty());
    t->setPrepareForAttackState(2);
    EXPECT_EQ(asserts.take(), (Lines{"prepareState==1 || (prepareState==0 && mPreparedForAttackState==1) || "
                                     "(prepareState==2 && mPreparedForAttackState==1)"}));
    EXPECT_EQ(t->getPrepareForAttackState(), 2) << "stored all the same";
}

TEST_F(TowerKindsTest, MultiRocketAveragesTheTargetsOfItsRockets) {
    MultiRocketUpdateLogic* t = tower(&tower_export::createMultiRocketUpdateLogic, "t", {20, 20});
    t->setTimeToTarget(0.01f);
    t->setSplashRange(1.5f);
    // A long cycle keeps the first three steps to one rocket; the second comes when the test
    // advances time by 10 s.
    t->setAttackCycleTime(10.0f);
    UnitUpdateLogic* u = unit("u", {25, 20});
    UnitUpdateLogic* a = unit("a", {26, 20});
    unit("b", {25, 21});
    t->setPrepareForAttackState(1);
    t->setPrepareForAttackState(2);
    EXPECT_EQ(t->getTargetsAvg(), 0.0f);
    for (int i = 0; i < 3; ++i) t->update(0.02f);
    // The three units lie within 1.5 cells of each other, the farthest pair, a and b, being about
    // 1.41 apart. The rocket hits all three whichever it aims at.
    EXPECT_FLOAT_EQ(t->getTargetsAvg(), 3.0f);
    // The second rocket hits its target alone: four hits in two rockets.
    a->setState(UnitUpdateLogic::stateDead);
    // Units are numbered from 0 in the order they were made: u, a, b.
    UnitUpdateLogic* b = UnitUpdateLogic::getUnit(2);
    b->setState(UnitUpdateLogic::stateDead);
    // The second rocket leaves without another preparation, since state 2 outlasts a shot. It hits
    // u alone, so the average becomes (3 + 1) / 2 = 2.
    t->update(10.0f);
    for (int i = 0; i < 3; ++i) t->update(0.02f);
    EXPECT_TRUE(u->isAlive());
    EXPECT_FLOAT_EQ(t->getTargetsAvg(), 2.0f);
}

TEST_F(TowerKindsTest, AntiAirFiresOneShotThreeTenthsLater) {
    AntiAirUpdateLogic* t = tower(&tower_export::createAntiAirUpdateLogic, "t", {20, 20});
    t->setBulletSpeed(100.0f);
    unit("u", {25, 20});
    heard();
    t->update(1.2f);  // the reload passes two cycles and more
    // The step that takes the shot doesn't run its delay down: the full 0.3 s remains although 1.2
    // s went by.
    EXPECT_NEAR(t->getFireDelay(), AntiAirUpdateLogic::kFireDelay, 1e-6f);
    EXPECT_TRUE(calls("spawnBulletEffects").empty());
    // This leaves 0.1 s of the delay, and the next step of 0.11 s passes it.
    t->update(0.2f);
    EXPECT_TRUE(calls("spawnBulletEffects").empty());
    t->update(0.11f);
    EXPECT_EQ(calls("spawnBulletEffects").size(), 1u);
    t->update(0.11f);
    EXPECT_EQ(calls("spawnBulletEffects").size(), 0u) << "several due shots make one";
}

TEST_F(TowerKindsTest, AHackedAntiAirTowerFiresNothing) {
    attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40}});
    AntiAirUpdateLogic* t = tower(&tower_export::createAntiAirUpdateLogic, "t", {20, 20});
    update_logic_export::createBuildingUpdateLogic(object("mine", {25, 20}))->setBuildingUID(11);
    t->addHacking(5.0f, 1.0f);
    heard();
    // Forty steps are 0.8 s, enough for a first shot with its delay of 0.3 s. The target is still
    // taken, so hacking holds back the fire and not the search.
    for (int i = 0; i < 40; ++i) t->update(0.02f);
    EXPECT_TRUE(t->getTarget().hasTarget());
    for (const std::string& line : heard()) {
        EXPECT_EQ(line.find("spawnBulletEffects"), std::string::npos) << line;
        EXPECT_EQ(line.find("mine receiveDamage"), std::string::npos) << line;
    }
}

TEST_F(TowerKindsTest, PlasmaAppearsOnATargetAndFiresAfterItsDelay) {
    PlasmaUpdateLogic* t = tower(&tower_export::createPlasmaUpdateLogic, "t", {20, 20});
    t->setAppearDelay(0.1f);
    t->setBulletSpeed(100.0f);
    heard();
    for (int i = 0; i < 10; ++i) t->update(0.02f);
    EXPECT_FALSE(t->hasAppeared()) << "nothing to aim at, the base standing";
    unit("u", {25, 20});
    t->update(0.02f);
    EXPECT_EQ(calls("startAppearAnimation").size(), 1u);
    EXPECT_FALSE(t->hasAppeared());
    // The start and these four steps stay within the delay of 0.1 s. The two steps after them go
    // clearly past it, so rounding of the summed steps doesn't decide the result.
    for (int i = 0; i < 4; ++i) t->update(0.02f);
    EXPECT_TRUE(calls("spawnBulletEffects").empty());
    t->update(0.02f);
    t->update(0.02f);
    EXPECT_TRUE(t->hasAppeared());
    EXPECT_EQ(calls("spawnBulletEffects").size(), 1u);
}

TEST_F(TowerKindsTest, PlasmaAppearsWhenMoreThanHalfTheBaseIsDestroyed) {
    gameAPI::StarBase* base = attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40},
                                          {gameAPI::Building::btTitanMine, 12, 44, 44},
                                          {gameAPI::Building::btTitanMine, 13, 48, 48}});
    gameAPI::AttackInfo& attack = base->getAttackInfo();
    // No unit is on the map, so the destroyed share of the base is the one thing that can make
    // this tower appear.
    PlasmaUpdateLogic* t = tower(&tower_export::createPlasmaUpdateLogic, "t", {20, 20});
    t->setAppearDelay(0.1f);
    heard();
    for (uint32_t uid : {11u, 12u, 13u}) {
        gameAPI::Building* b = base->getBuildingByUID(static_cast<int32_t>(uid));
        ASSERT_NE(b, nullptr);
        // The tower is stepped before each mine falls. The third pass therefore runs with two
        // mines destroyed and still expects no appearance; the loss of the last mine takes the
        // share above 50.
        t->update(0.02f);
        EXPECT_TRUE(calls("startAppearAnimation").empty()) << attack.getDestroyedPercent();
        b->setCurrentHealth(0.0);
        attack.onBuildingDamaged(b, 100, 1000.0f);
    }
    ASSERT_GT(attack.getDestroyedPercent(), 50);
    t->update(0.02f);
    EXPECT_EQ(calls("startAppearAnimation").size(), 1u);
    for (int i = 0; i < 6; ++i) t->update(0.02f);
    EXPECT_TRUE(t->hasAppeared());
}

TEST_F(TowerKindsTest, InAReplayOnlyTeslaAndAntiAirSearchAndFire) {
    TowerLogicBase::setReplay(true);
    struct Case {
        const char* name;
        TowerLogicBase* tower;
        bool fights;
    };
    auto* plasma = tower(&tower_export::createPlasmaUpdateLogic, "plasma", {20, 30});
    // Marked as appeared, so that hiding can't be the reason why the plasma tower stays idle.
    plasma->setAppeared();
    const Case cases[] = {
        {"gatling", gatling("gatling", {20, 20}), false},
        {"rocket", tower(&tower_export::createRocketLauncherUpdateLogic, "rocket", {20, 22}), false},
        {"multi", tower(&tower_export::createMultiRocketUpdateLogic, "multi", {20, 24}), false},
        {"plasma", plasma, false},
        {"tesla", tower(&tower_export::createTeslaUpdateLogic, "tesla", {20, 26}), true},
        {"antiair", tower(&tower_export::createAntiAirUpdateLogic, "antiair", {20, 28}), true},
    };
    // The farthest tower, at (20, 30), is about 6.4 cells away, so the unit is in range of them
    // all.
    unit("u", {24, 25});
    for (const Case& c : cases) {
        // These 0.6 s cover the anti-air tower's delay of 0.3 s before its shot.
        for (int i = 0; i < 30; ++i) c.tower->update(0.02f);
        EXPECT_EQ(c.tower->getTarget().hasTarget(), c.fights) << c.name;
    }
    Lines lines = heard();
    for (const Case& c : cases) {
        bool fired = false;
        // The space after the name ties a line to exactly one tower. An attack shows in one of
        // three calls, depending on the kind of tower, and any of them counts.
        for (const std::string& line : lines)
            fired |= line.rfind(std::string(c.name) + " ", 0) == 0 &&
                     (line.find("startedAttack") != std::string::npos || line.find("spawnBulletEffects") != std::string::npos ||
                      line.find("startHitAnimation") != std::string::npos);
        EXPECT_EQ(fired, c.fights) << c.name;
    }
}

}  // namespace
