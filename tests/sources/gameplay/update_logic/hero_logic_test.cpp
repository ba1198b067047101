// Heroes: timed abilities, the model's yaw, wall portals and healing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/gameplay/UnitPath.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace {

using battle_test::BattleRig;
using Lines = std::vector<std::string>;

// Checks hero logics by advancing them in fixed steps and watching both their native state and the
// calls their script tables record. Ability tests first install a configuration document, then
// create the hero, add the ability by type and update the logic directly, so no other scene object
// moves. The portal test feeds a recorded path instead of searching for one, and the yaw test
// calls a static function that needs no hero at all.
class HeroLogicTest : public BattleRig {
protected:
    // The "heroes" document with the abilities' dictionaries.
    static void abilities(const std::string& body) {
        // The body goes between the dict tags as it is, so callers pass complete key and dict
        // pairs.
        star_base_test::setDocument(ctHeroes, "<key>abilities</key><dict>" + body + "</dict>");
    }
};

// The first start waits for both countdowns, 5 + 10 = 15 s. The ability then runs 3 s, to 18 s,
// and the next start needs only the reload of 10 s, at 28 s.
TEST_F(HeroLogicTest, AnAbilityStartsAfterBothCountdownsAndRunsItsDuration) {
    abilities(
        "<key>full_shield</key><dict><key>first_start_countdown</key><real>5</real>"
        "<key>reload_countdown</key><real>10</real><key>duration</key><real>3</real>"
        "<key>shield</key><real>100</real></dict>");
    HeroUpdateLogic* h = hero("h", {20, 20}, true, -1001);
    ASSERT_TRUE(h->addAbility(0, 1));
    const HeroAbility* ability = h->getAbility(0);
    std::vector<float> changes;
    bool active = false;
    const float dt = GameLuaObject::kFixedStep;
    heard();
    // The 900 steps cover about 30 s. The second run would end near 31 s, so exactly three changes
    // fit: on, off, on.
    for (int i = 1; i <= 30 * 30; ++i) {
        h->update(dt);
        if (ability->isActive() == active) continue;
        active = ability->isActive();
        changes.push_back(static_cast<float>(i) * dt);
    }
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_NEAR(changes[0], 15.0f, 2 * dt);
    EXPECT_NEAR(changes[1], 18.0f, 2 * dt);
    EXPECT_NEAR(changes[2], 28.0f, 2 * dt);
    // Each start puts the armour on for the duration.
    EXPECT_EQ(heardOf("h onAddBuff"), (Lines{"h onAddBuff 0 100 3", "h onAddBuff 0 100 3"}));
}

TEST_F(HeroLogicTest, AbilitiesAreOnePerTypeAndOfKnownTypes) {
    abilities("");
    HeroUpdateLogic* h = hero("h", {20, 20}, true, -1001);
    EXPECT_TRUE(h->addAbility(0, 1));
    EXPECT_FALSE(h->addAbility(0, 1));
    EXPECT_TRUE(h->addAbility(2, 1));
    const std::string log = support::logOf([&] { EXPECT_FALSE(h->addAbility(3, 1)); });
    EXPECT_NE(log.find("Wrong ability type(3)!"), std::string::npos);
    EXPECT_EQ(h->getNumAbilities(), 2);
    // The model's look-up reports each missing ability dictionary first.
    const Lines raised = asserts.take();
    // Guards the iterator arithmetic below: end() - 2 is valid only with at least two entries.
    ASSERT_GE(raised.size(), 2u);
    EXPECT_EQ(Lines(raised.end() - 2, raised.end()),
              (Lines{"type >= (uint)HeroAbility::AbilityType::fullShield && type < (uint)HeroAbility::AbilityType::NUM",
                     "0"}));
    // Without configuration an ability keeps its 1000 s countdowns.
    EXPECT_FALSE(h->getAbility(0)->update(100.0f));
}

// A script's ability type outside the abilities, whatever number it gives, adds none: false after the model's
// assertion; -1 is no full shield.
TEST_F(HeroLogicTest, AScriptsTypeOutsideTheAbilitiesAddsNone) {
    abilities("");
    HeroUpdateLogic* h = hero("h", {20, 20}, true, -1001);
    toLua(L(), h);
    lua_setglobal(L(), "h");
    // The types are Lua source text pasted into the call. 2^31 is one more than a signed 32-bit
    // integer can hold and 1/0 is infinity, so the conversion from a Lua number is tested along
    // with the range check.
    for (const char* type : {"-1", "3", "2^31", "1/0"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(eval(std::string("h:addAbility(") + type + ", 1)"), "false");
        const Lines raised = asserts.take();
        ASSERT_FALSE(raised.empty());
        EXPECT_EQ(raised.front(),
                  "type >= (uint)HeroAbility::AbilityType::fullShield && type < (uint)HeroAbility::AbilityType::NUM");
    }
    EXPECT_EQ(h->getNumAbilities(), 0);
}

// The expected values follow from a target of pathDegrees + 45 and a share of the way of 10 * dt,
// held between 0.01 and 1. With yaw 355 and path -40 the target is 5, the short way is +10, and
// the result is 365: it is not wrapped back into 0 to 360.
TEST_F(HeroLogicTest, TheModelTurnsTheShortWayRound) {
    struct Case {
        float yaw;
        float pathDegrees;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {355.0f, -40.0f, 0.1f, 365.0f},   // towards 5 degrees: +10
        {5.0f, 310.0f, 0.1f, -5.0f},      // towards 355 degrees: -10
        {0.0f, 45.0f, 0.01f, 9.0f},       // a tenth of the way at 0.01 s
        {0.0f, 45.0f, 0.0f, 0.9f},        // at least a hundredth
        {0.0f, 45.0f, 1.0f, 90.0f},       // at most all of it
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HeroUpdateLogic::turnYaw(c.yaw, c.pathDegrees, c.dt), c.expected, 1e-3f)
            << c.yaw << " " << c.pathDegrees << " " << c.dt;
}

TEST_F(HeroLogicTest, WallPortalsOpenAndCloseOnWaypointChanges) {
    HeroUpdateLogic* h = hero("h", {20, 20}, true, -1001);
    // The heavier cell lies in the middle of the path. The path is recorded, so no search can lead
    // the hero around it.
    pathFinder::setWeight(22, 20, 10.0f);
    const int8_t points[] = {20, 20, 21, 20, 22, 20, 23, 20, 24, 20};
    h->getPath()->setRecordedPath(Vec2(20, 20), points, 5, 0.0f);
    heard();
    bool inPortal = false;
    Lines portal;
    for (int i = 0; i < 6 * 30 && !h->getPath()->isFinished(); ++i) {
        h->update(GameLuaObject::kFixedStep);
        for (const std::string& line : heard()) {
            if (line.find("WallPortalFX") == std::string::npos) continue;
            // The search for a space starts at index 2, behind the "h " prefix, so it finds the
            // end of the method name and the arguments are cut off.
            portal.push_back(line.substr(0, line.find(' ', 2)));
            inPortal = h->isInWallPortal();
        }
    }
    EXPECT_EQ(portal, (Lines{"h onSpawnWallPortalFX", "h onFinishWallPortalFX"}));
    EXPECT_FALSE(inPortal);
}

// The friends at distances 1 and 2 are healed. The unit at (20, 23), exactly 3 away, gets nothing,
// so the radius itself is outside; the enemy is close enough but on the other side, and the healer
// does not heal itself.
TEST_F(HeroLogicTest, HealingReachesEachFriendOnce) {
    abilities(
        "<key>healing</key><dict><key>first_start_countdown</key><real>0</real>"
        "<key>reload_countdown</key><real>0</real><key>duration</key><real>1</real>"
        "<key>radius</key><real>3</real><key>hp_recover</key><real>7</real></dict>");
    HeroUpdateLogic* healer = hero("healer", {20, 20}, true, -1001);
    HeroUpdateLogic* friendHero = hero("friend", {21, 20}, true, -1002);
    UnitUpdateLogic* friendUnit = unit("unit", {20, 22}, true);
    unit("far", {20, 23}, true);
    unit("enemy", {21, 21}, false);
    ASSERT_TRUE(healer->addAbility(2, 1));
    heard();
    // Both countdowns are 0, so this single update already starts the ability.
    healer->update(GameLuaObject::kFixedStep);
    // An empty prefix matches every line, so this takes the whole record in order.
    Lines buffs = heardOf("");
    Lines added;
    for (const std::string& line : buffs)
        if (line.find("onAddBuff") != std::string::npos || line.find("onStartAbility") != std::string::npos)
            added.push_back(line);
    // The order counts too: the buffs are handed out before the healer's script hears of the
    // start.
    EXPECT_EQ(added, (Lines{"friend onAddBuff 5 7 0", "unit onAddBuff 5 7 0", "healer onStartAbility 2 3 1"}));
    EXPECT_EQ(friendHero->getBuff(BuffType::healthRecover).getRefs(), 1);
    EXPECT_EQ(friendUnit->getBuff(BuffType::healthRecover).getRefs(), 1);
}

}  // namespace
