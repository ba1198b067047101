// The tower base: the firing loop, sticky targets, dead zones, the favourite unit, EMP and hacking blocks,
// bullets, battle records, direction and names.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameplay/towers_logic/name_format.h"
#include "tests/sources/gameplay/towers_logic/tower_rig.h"

namespace {

using battle_test::TowerRig;
using Lines = std::vector<std::string>;
using namespace towers_logic;

// Steps gatling and rocket towers through single rules of the shared tower logic: aiming,
// reloading, blocks, bullets, records and names. The rig gives a tower 10 damage per second and a
// cycle of 0.5 s, so a plain shot deals 5, the number from which the expected damages follow.
// Results come from the tower's getters and from recorded script lines, which are emptied by
// reading. Tests that run through a table of cases shut the map down and start it again between
// cases, so pointers from an earlier case must not be used after that.
class TowerLogicTest : public TowerRig {};

TEST_F(TowerLogicTest, TheFirstShotComesAtOnceThenOneEachCycle) {
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    unit("u", {25, 20});
    heard();
    // Twenty steps of 1/30 s are about 0.667 s, with shots at once and at 0.5 s. Two cycles less
    // the time passed leave a reload of 1 - 0.667 = 0.333 s.
    for (int i = 0; i < 20; ++i) t->update(GameLuaObject::kFixedStep);
    EXPECT_EQ(damageTo("u"), (Lines{"u receiveDamage 5", "u receiveDamage 5"}));
    // A step that passes several cycles fires every due shot: a reload of 1/3 s less 1.1 s is two cycles due.
    t->update(1.1f);
    EXPECT_EQ(damageTo("u").size(), 2u);
    // From 0.333 s the long step goes to -0.767 s, and each shot adds a cycle: -0.267 s, then
    // 0.233 s, where firing stops.
    EXPECT_NEAR(t->getReload(), 1.0f / 3.0f - 1.1f + 2 * 0.5f, 1e-3f);
}

TEST_F(TowerLogicTest, DueShotsStopWhenTheTargetDies) {
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    UnitUpdateLogic* u = unit("u", {25, 20});
    heard();
    t->update(0.02f);
    u->setState(UnitUpdateLogic::stateDead);
    // Two seconds make about four shots due, and none may reach the dead unit. The one line
    // counted below is from the first step, as the record wasn't read in between.
    t->update(2.0f);
    EXPECT_EQ(damageTo("u").size(), 1u) << "a dead target takes no more shots";
    EXPECT_FALSE(t->getTarget().hasTarget());
}

TEST_F(TowerLogicTest, TargetsAreStickyAndDeadZonesHold) {
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    UnitUpdateLogic* far = unit("far", {27, 20});
    t->update(0.01f);
    EXPECT_EQ(t->getTarget().getUnit(), far);
    // The newcomer is two cells away against seven, so a tower that chose the nearest anew each
    // step would switch to it.
    UnitUpdateLogic* near = unit("near", {22, 20});
    t->update(0.01f);
    EXPECT_EQ(t->getTarget().getUnit(), far) << "a valid target is kept";
    far->setState(UnitUpdateLogic::stateDead);
    t->update(0.01f);
    EXPECT_EQ(t->getTarget().getUnit(), near);

    struct Case {
        const char* what;
        int32_t unitType;
        float distance;
        float deadZone;
        bool taken;
    };
    // The range is 30 in all cases. A robomine has a dead zone of its own, which holds although
    // the tower's is 0. The edge of a dead zone can be hit: a marine at exactly 4 cells is taken
    // with a dead zone of 4.
    const Case cases[] = {
        {"a robomine within its 25 cells", units::utRoboMine, 9.0f, 0.0f, false},
        {"a robomine beyond them", units::utRoboMine, 26.0f, 0.0f, true},
        {"a marine in the tower's dead zone", units::utMarine, 3.0f, 4.0f, false},
        {"a marine at the dead zone's edge", units::utMarine, 4.0f, 4.0f, true},
        {"out of range", units::utMarine, 31.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Starting the map afresh removes the units of the case before, which could otherwise be
        // taken as targets.
        map::shutdown();
        map::init();
        GatlingUpdateLogic* tower = gatling("t", {20, 20});
        tower->setAttackRange(30.0f);
        tower->setDeadZone(c.deadZone);
        unit("u", {20 + c.distance, 20}, true, c.unitType);
        tower->update(0.01f);
        EXPECT_EQ(tower->getTarget().hasTarget(), c.taken) << c.what;
    }
}

TEST_F(TowerLogicTest, TargetTypesMatchUnitKinds) {
    const std::tuple<int32_t, int32_t, bool> cases[] = {
        {UnitUpdateLogic::ttAll, UnitUpdateLogic::ttAir, true},
        {UnitUpdateLogic::ttGround, UnitUpdateLogic::ttAir, false},
        {UnitUpdateLogic::ttAir, UnitUpdateLogic::ttAir, true},
    };
    for (const auto& [towerType, unitType, taken] : cases) {
        GatlingUpdateLogic* t = gatling("t", {20, 20});
        t->setTargetType(towerType);
        unit("u", {22, 20})->setTargetType(unitType);
        // The friend is closer than the enemy. In the ground against air case it is the one other
        // unit around, so having no target also proves that friends are passed over.
        unit("friend", {21, 20}, false);
        t->update(0.01f);
        EXPECT_EQ(t->getTarget().hasTarget(), taken) << towerType << " " << unitType;
        map::shutdown();
        map::init();
    }
}

TEST_F(TowerLogicTest, TheFavouriteUnitTakesMoreDamage) {
    star_base_test::setLevelText(ctTowers, gameAPI::Building::getTypeName(gameAPI::Building::btGattlingTower), 1, "favorite_unit", "space_marine");
    plist::Elem level = plist::Elem(config::get(ctTowers)).getElem(gameAPI::Building::getTypeName(gameAPI::Building::btGattlingTower)).getElemByIndex(1);
    // The coefficient is put in anew as a float, replacing what the level held, so the expected
    // damage doesn't depend on the game's data.
    level.removeElem("favorite_dmg_coef");
    level.addFloat("favorite_dmg_coef", 2.5f);
    attackBase({{gameAPI::Building::btGattlingTower, 12, 40, 40}});
    GatlingUpdateLogic* t = gatling("t", {20, 20}, 12);
    ASSERT_NE(t->getTowerModel(), nullptr);
    EXPECT_EQ(t->getFavouriteUnit(), units::utMarine);
    // The plain shot is 10 * 0.5 = 5, and the favourite unit takes 5 * 2.5 = 12.5.
    EXPECT_FLOAT_EQ(t->getShotDamage(units::utMarine), 12.5f);
    EXPECT_FLOAT_EQ(t->getShotDamage(units::utRider), 5.0f);
    // The base has no building with UID 99. Without a model the favourite unit falls back to 10,
    // and a marine takes the plain damage.
    GatlingUpdateLogic* unbound = gatling("unbound", {30, 30}, 99);
    EXPECT_EQ(unbound->getFavouriteUnit(), 10);
    EXPECT_FLOAT_EQ(unbound->getShotDamage(units::utMarine), 5.0f);
}

// A script ends the tower's building through the registry of live objects in the middle of the battle and the
// graveyard frees it: the tower finds no building (not the freed one), steps and fires on, and the other tower
// keeps its own.
TEST_F(TowerLogicTest, ATowerWhoseBuildingEndedFindsItGoneAndFiresOn) {
    gameAPI::StarBase* base = attackBase({{gameAPI::Building::btGattlingTower, 12, 40, 40},
                                          {gameAPI::Building::btGattlingTower, 14, 50, 50}});
    ASSERT_NE(base, nullptr);
    GatlingUpdateLogic* t = gatling("t", {20, 20}, 12);
    GatlingUpdateLogic* other = gatling("other", {30, 30}, 14);
    gameAPI::Building* building = base->getBuildingByUID(12);
    ASSERT_EQ(t->getTowerModel(), building);
    ASSERT_TRUE(lifetime::end(building));
    // The building is freed before the lookups below, so they would touch dead memory if the tower
    // held on to a plain pointer.
    graveyard::sweep();
    EXPECT_EQ(t->getTowerModel(), nullptr);
    EXPECT_EQ(t->getTowerType(), gameAPI::Building::numBuildingTypes);
    EXPECT_EQ(TowerLogicBase::findByUID(12), nullptr);
    EXPECT_EQ(other->getTowerModel(), base->getBuildingByUID(14));
    unit("u", {22, 20});
    // One second spans two cycles, so the tower goes through aiming and firing again without a
    // building to ask.
    for (int i = 0; i < 20; ++i) t->update(0.05f);
    EXPECT_TRUE(t->getTarget().hasTarget()) << "the tower aims on without its building";
    EXPECT_TRUE(t->canAttack());
}

TEST_F(TowerLogicTest, AnEmpBlockDropsTheTargetEveryStepAndEndsOnce) {
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    unit("u", {22, 20});
    // Two blocks are added, yet the script must hear of a single removal, at the end of the
    // blocking as a whole.
    t->addEmpBlock(0.1f);
    t->addEmpBlock(0.1f);
    EXPECT_TRUE(t->isEmpBlocking());
    heard();
    for (int i = 0; i < 10; ++i) {
        t->update(0.02f);
        // The check sits inside the loop because the unit stays in range throughout: a target
        // taken during any blocked step would show.
        if (t->isEmpBlocking()) EXPECT_FALSE(t->getTarget().hasTarget()) << i;
    }
    Lines lines = heard();
    int32_t removed = 0;
    for (const std::string& line : lines) removed += line == "t removeEmpBlock";
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(t->getTarget().hasTarget()) << "the tower aims again after the block";
}

TEST_F(TowerLogicTest, AHackedTowerFiresAtBuildingsWithItsCoefficient) {
    attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40}, {gameAPI::Building::btWall, 13, 44, 44}});
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    // The unit and the wall are both nearer than the mine, so the choice of the mine shows that a
    // hacked tower ignores units and walls rather than taking what is closest.
    unit("u", {22, 20});
    auto* wall = update_logic_export::createBuildingUpdateLogic(object("wall", {21, 20}));
    wall->setBuildingUID(13);
    auto* mine = update_logic_export::createBuildingUpdateLogic(object("mine", {25, 20}));
    mine->setBuildingUID(11);
    t->addHacking(1.0f, 2.0f);
    EXPECT_TRUE(t->isHacking());
    heard();
    t->update(0.02f);
    EXPECT_EQ(t->getTarget().getBuilding(), mine) << "walls are never targets";
    // The plain shot of 5 times the hacking coefficient of 2.
    EXPECT_EQ(damageTo("mine"), (Lines{"mine receiveDamage 10"}));
    EXPECT_TRUE(damageTo("u").empty());
    // These 1.2 s outlast the hacking of 1 s, after which the tower looks for units again.
    for (int i = 0; i < 60; ++i) t->update(0.02f);
    EXPECT_FALSE(t->isHacking());
    EXPECT_EQ(t->getTarget().getMode(), Target::modeUnits);
}

TEST_F(TowerLogicTest, BulletsAfterTheBattleSpareUnitsButNotBuildings) {
    gameAPI::StarBase* base = attackBase({{gameAPI::Building::btTitanMine, 11, 40, 40}});
    auto* t = tower(&tower_export::createRocketLauncherUpdateLogic, "t", {20, 20});
    // The unit is two cells away, out of this range, so the tower fires nothing itself and the
    // bullets are those the test adds.
    t->setAttackRange(0.5f);
    UnitUpdateLogic* u = unit("u", {22, 20});
    auto* mine = update_logic_export::createBuildingUpdateLogic(object("mine", {25, 20}));
    mine->setBuildingUID(11);
    ASSERT_NE(mine->getModel(), nullptr);
    // Enough health for the mine to survive both cases, which take 4 each.
    mine->getModel()->setCurrentHealth(100.0);
    struct Case {
        gameAPI::AttackInfo::Status status;
        Lines unitDamage;
    };
    const Case cases[] = {{gameAPI::AttackInfo::sBattle, {"u receiveDamage 3"}},
                          {gameAPI::AttackInfo::sFinishing, {}}};
    for (const Case& c : cases) {
        base->getAttackInfo().setStatus(c.status);
        ASSERT_TRUE(t->addUnitBullet(u, 0.05f, 3.0f));
        ASSERT_TRUE(t->addBuildingBullet(mine, 0.05f, 4.0f));
        heard();
        // Three steps are 0.06 s, just past the flight time of 0.05 s.
        for (int i = 0; i < 3; ++i) t->update(0.02f);
        Lines unitDamage;
        Lines buildingDamage;
        for (const std::string& line : heard()) {
            if (line.rfind("u receiveDamage", 0) == 0) unitDamage.push_back(line);
            if (line.rfind("mine receiveDamage", 0) == 0) buildingDamage.push_back(line);
        }
        EXPECT_EQ(unitDamage, c.unitDamage) << c.status;
        EXPECT_EQ(buildingDamage, (Lines{"mine receiveDamage 4"})) << c.status;
        // A bullet that spares its unit still leaves the array, so its place is free again.
        EXPECT_EQ(t->getNumBullets(), 0);
    }
}

TEST_F(TowerLogicTest, TheBulletArrayHoldsThreeHundred) {
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    UnitUpdateLogic* u = unit("u", {22, 20});
    // With 10 s of flight and no update in between, no bullet lands and frees a place while the
    // array fills.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(t->addUnitBullet(u, 10.0f, 1.0f)) << i;
    // The bullet beyond the limit is refused with false, a log line and an assertion, and the 300
    // in flight stay as they are.
    const std::string log = support::logOf([&] { EXPECT_FALSE(t->addUnitBullet(u, 10.0f, 1.0f)); });
    EXPECT_NE(log.find("trying to add bullet, but no space left in bullet array!"), std::string::npos);
    EXPECT_EQ(asserts.take(), (Lines{"mBullets.canAdd()"}));
    EXPECT_EQ(t->getNumBullets(), 300);
}

TEST_F(TowerLogicTest, TargetsAndShotsAreRecordedOnlyInBattle) {
    gameAPI::StarBase* base = attackBase({{gameAPI::Building::btGattlingTower, 12, 40, 40}});
    gameAPI::AttackLog& log = base->getAttackInfo().getAttackLog();
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sFinishing);
    GatlingUpdateLogic* t = gatling("t", {20, 20}, 12);
    UnitUpdateLogic* u = unit("u", {22, 20});
    u->setUID(3);
    const uint32_t before = log.getWrittenSize();
    t->update(0.02f);
    EXPECT_EQ(log.getWrittenSize(), before) << "nothing is recorded outside the battle";
    // The target taken outside the battle is let go, so the next step has to take it again and
    // this time records it.
    t->clearTarget();
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sBattle);
    // The first step fired and left 0.48 s of reload, so 0.5 s makes exactly one shot due, hence
    // the single towerShot below.
    t->update(0.5f);
    t->clearTarget();
    gameAPI::protocol::stop();
    ASSERT_TRUE(log.finishRecording());
    gameAPI::AttackLog player;
    attack_test::EventLines listener(&player);
    // The log is read back by playing it to a listener, which checks what a replay would receive
    // and not just that bytes were written. The 12 is the tower's UID and the 3 the unit's, set
    // above.
    play(player, listener, attack_test::written(log));
    Lines towerLines;
    for (const std::string& line : listener.lines)
        if (line.rfind("tower", 0) == 0) towerLines.push_back(line);
    EXPECT_EQ(towerLines, (Lines{"towerTarget 12 3 1", "towerShot 12"}));
}

TEST_F(TowerLogicTest, TheDirectionFollowsTheTurret) {
    // A quarter turn is two directions, counted from 0 towards negative x: negative y is 2,
    // positive x is 4 and positive y is 6.
    const std::pair<Vec2, int32_t> cases[] = {{{25, 20}, 4}, {{15, 20}, 0}, {{20, 25}, 6}, {{20, 15}, 2}};
    for (const auto& [cell, direction] : cases) {
        GatlingUpdateLogic* t = gatling("t", {20, 20});
        unit("u", cell);
        t->update(0.01f);
        EXPECT_EQ(t->getDirection(), direction) << cell.x << "," << cell.y;
        EXPECT_GE(t->getRotation(), 0.0f);
        EXPECT_LT(t->getRotation(), 2.0f * std::numbers::pi_v<float>);
        map::shutdown();
        map::init();
    }
}

TEST_F(TowerLogicTest, NamesAreCutAndFormatsChecked) {
    GatlingUpdateLogic* t = gatling("t", {20, 20});
    const std::string longName(70, 'a');
    t->setSpriteNames(longName.c_str(), nullptr);
    // Of the 70 letters the first 63 are kept, and the cut raises the first assertion below; the
    // null shadow name raises the second and is stored as an empty text.
    EXPECT_EQ(std::string(t->getTurretFormat().c_str()), std::string(63, 'a'));
    EXPECT_EQ(std::string(t->getShadowFormat().c_str()), "");
    EXPECT_EQ(asserts.take(), (Lines{"!*p", "v"}));

    // The number is how many integers the caller passes. A format may use fewer, as "plain" does,
    // but not more. Texts, %n, a star width, the l modifier and a lone percent sign at the end are
    // refused, while %% uses up no integer.
    const std::tuple<const char*, int32_t, bool> formats[] = {
        {"turret_%d_%d", 2, true},  {"turret_%02d", 1, true}, {"plain", 1, true},   {"turret_%d_%d", 1, false},
        {"turret_%s", 2, false},    {"turret_%n", 2, false},  {"turret_%*d", 2, false}, {"turret_%ld", 2, false},
        {"turret_%%_%d", 1, true},  {"turret_%", 2, false},
    };
    for (const auto& [format, ints, usable] : formats)
        EXPECT_EQ(name_format::isIntFormat(format, ints), usable) << format;

    t->configureAnimation("turret_%s", "shadow_%s", Vec2(0, 0), 10.0f, 3, 0.5f);
    heard();
    // The format is checked when the sprites are made: a refused one is logged and leaves the
    // tower without the sprite, and the text never reaches the formatter.
    const std::string log = support::logOf([&] { t->createSprites(); });
    EXPECT_NE(log.find("sprite name format refused: 'turret_%s'"), std::string::npos) << log;
    EXPECT_EQ(t->getSprite(), nullptr);
    EXPECT_EQ(t->getShadowSprite(), nullptr);
    asserts.take();
}

}  // namespace
