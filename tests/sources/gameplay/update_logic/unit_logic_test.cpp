// Units in battle: the step in each state, buff slots, damage through armour and invulnerability, target choice,
// free cells near a target and battle uids.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "tests/sources/gameplay/update_logic/battle_rig.h"

namespace {

using battle_test::BattleRig;
using Lines = std::vector<std::string>;

// Drives unit logics through the battle rig and compares what they tell their scripts, what they
// return and what the unit registry holds. Most tests follow one pattern: create units by name,
// empty the rig's list of heard script calls, act, then compare the new lines exactly. Several
// tests run a table of cases on a fresh map, because their cases reuse the same unit name. The
// later tests cover the places proposed near a target, the look-up by uid and the fixed size of
// the registry.
class UnitLogicTest : public BattleRig {};

// Each case prepares the same unit with a shield, a buff about to run out and a new direction,
// then takes one step. An alive unit handles all of it, a paused one only tells its rotation, a
// dead one tells nothing.
TEST_F(UnitLogicTest, TheStepFollowsTheState) {
    struct Case {
        int32_t state;
        Lines expected;
    };
    const Case cases[] = {
        {UnitUpdateLogic::stateAlive,
         {"u onShieldActivated", "u onRemoveBuff 1", "u onMakeHeal 0.033", "u onRotationIndexChanged 90"}},
        {UnitUpdateLogic::statePaused, {"u onRotationIndexChanged 90"}},
        {UnitUpdateLogic::stateDead, {}},
    };
    for (const Case& c : cases) {
        UnitUpdateLogic* u = unit("u", {20, 20}, true, units::utProtoplasmemitter);
        u->setupShield(1.0f);
        // The buff lasts 0.01, less than one step of 0.033, so a single update is enough to end
        // it.
        u->addBuff(static_cast<int32_t>(BuffType::moveSpeed), 2.0f, 0.01f);
        // The angle is half of pi in radians, which the script hears as 90.
        u->getPath()->setRecordedPath(Vec2(20, 20), nullptr, 0, 1.5707964f);
        u->setState(c.state);
        // Setting up has already told the script about the buff; those lines are dropped here.
        heard();
        objectOf(u)->update(GameLuaObject::kFixedStep);
        Lines got;
        // Questions about the unit's type are left out, so the expected lists hold only what the
        // step reports.
        for (const std::string& line : heard())
            if (line.find("getUnitCType") == std::string::npos) got.push_back(line);
        EXPECT_EQ(got, c.expected) << "state " << c.state;
        EXPECT_EQ(u->isShieldRunning(), c.state == UnitUpdateLogic::stateAlive);
        // Restarts the map, since the next case creates its unit under the same name.
        map::shutdown();
        map::init();
    }
}

// The activation comes with a step, not with setupShield, and five steps of 0.033 outlast the
// shield's 0.1. Both notices must come exactly once, and the time reads -1 when the shield is
// over.
TEST_F(UnitLogicTest, TheShieldRunsItsTimeOnceAndEnds) {
    UnitUpdateLogic* u = unit("u", {20, 20});
    u->setupShield(0.1f);
    heard();
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(heardOf("u onShield"), (Lines{"u onShieldActivated", "u onShieldIsOver"}));
    EXPECT_FALSE(u->hasShield());
    EXPECT_EQ(u->getShieldTime(), -1.0f);
    u->setupShield(0.0f);
    EXPECT_FALSE(u->hasShield()) << "a time of 0 sets up nothing";
}

// A slot counts how many times its buff was added. The return values tell only of the first
// reference taken and the last one dropped, while the script hears of every add, even one that
// changes no slot.
TEST_F(UnitLogicTest, BuffSlotsCountReferencesAndTime) {
    const auto armour = static_cast<int32_t>(BuffType::kineticArmor);
    const auto speed = static_cast<int32_t>(BuffType::moveSpeed);
    struct Case {
        const char* what;
        std::function<void(UnitUpdateLogic*)> act;
        Lines expected;
        // Whether either of the two buffs is still present after the act.
        bool held;
    };
    const Case cases[] = {
        {"add", [&](UnitUpdateLogic* u) { EXPECT_TRUE(u->addBuff(speed, 2.0f, 0.0f)); },
         {"u onAddBuff 1 2 0"}, true},
        {"a second reference answers false",
         [&](UnitUpdateLogic* u) {
             // The first add takes the slot and answers true. The second answers false though the
             // script hears the new value 3, and one removal leaves a reference, so it answers
             // false and the buff stays.
             EXPECT_TRUE(u->addBuff(speed, 2.0f, 0.0f));
             EXPECT_FALSE(u->addBuff(speed, 3.0f, 0.0f));
             EXPECT_FALSE(u->removeBuff(speed));
         },
         {"u onAddBuff 1 2 0", "u onAddBuff 1 3 0"}, true},
        {"destroy",
         [&](UnitUpdateLogic* u) {
             u->addBuff(speed, 2.0f, 0.0f);
             EXPECT_TRUE(u->removeBuff(speed));
         },
         {"u onAddBuff 1 2 0", "u onRemoveBuff 1"}, false},
        {"value 0 and time 0 change no slot but still tell the script",
         [&](UnitUpdateLogic* u) { EXPECT_FALSE(u->addBuff(armour, 0.0f, 0.0f)); }, {"u onAddBuff 0 0 0"}, false},
        {"expiry",
         [&](UnitUpdateLogic* u) {
             // Two steps of 0.033 make 0.066, just past the buff's 0.05.
             u->addBuff(speed, 2.0f, 0.05f);
             step();
             step();
         },
         {"u onAddBuff 1 2 0.050", "u onRemoveBuff 1"}, false},
        {"a timed buff added twice ends at its time, told once",
         [&](UnitUpdateLogic* u) {
             // Two references end together when the time runs out. Four steps, about 0.13, leave
             // room for a second removal notice to show up if the references were ended one by
             // one.
             u->addBuff(speed, 2.0f, 0.05f);
             u->addBuff(speed, 2.0f, 0.05f);
             for (int i = 0; i < 4; ++i) step();
         },
         {"u onAddBuff 1 2 0.050", "u onAddBuff 1 2 0.050", "u onRemoveBuff 1"}, false},
        {"a slot without reference is not destroyed",
         [&](UnitUpdateLogic* u) { EXPECT_FALSE(u->removeBuff(speed)); }, {}, false},
    };
    for (const Case& c : cases) {
        UnitUpdateLogic* u = unit("u", {20, 20});
        heard();
        c.act(u);
        EXPECT_EQ(heardOf("u on"), c.expected) << c.what;
        EXPECT_EQ(u->hasBuff(speed) || u->hasBuff(armour), c.held) << c.what;
        map::shutdown();
        map::init();
    }
    asserts.take();
}

// A script asked for a unit's or hero's type may end it while it answers: the answer comes back and nothing is
// written into the ended logic (the type and the robot mine's dead zone are kept only by a logic that lives on).
TEST_F(UnitLogicTest, ALogicEndedWhileItsScriptAnswersItsTypeIsNotWrittenTo) {
    // The script removes its own object in the middle of the question and still returns a type. It
    // also clears its object field, which is the later proof that this function ran.
    const std::string endsItself = "objects.u.answers.getUnitCType = function(me) me.object:removeSelf() "
                                   "me.object = nil return " + std::to_string(units::utRoboMine) + " end";
    // Puts the self-ending answer in place only after the logic exists, asks once, then takes a
    // step with the logic already ended. Exactly one scene object fewer means that the logic went,
    // and that it went once.
    const auto askedOnce = [&](UpdateLogic* logic, const std::function<float()>& ask) {
        ASSERT_NE(logic, nullptr);
        const int32_t before = sceneObjectCount();
        ASSERT_TRUE(run(endsItself));
        ask();
        step();
        EXPECT_EQ(sceneObjectCount(), before - 1) << "the logic ended itself";
        EXPECT_EQ(eval("rawget(objects.u, 'object')"), "nil") << "the script ran";
    };
    {
        SCOPED_TRACE("a unit's type");
        UnitUpdateLogic* u = unit("u", {20, 20});
        askedOnce(u, [&] { return static_cast<float>(u->getUnitCType()); });
    }
    {
        SCOPED_TRACE("a unit's dead zone");
        UnitUpdateLogic* u = unit("u", {20, 20});
        askedOnce(u, [&] { return u->getRoboMineDeadZone(); });
    }
    {
        SCOPED_TRACE("a hero's type");
        HeroUpdateLogic* h = hero("u", {20, 20}, true, 7);
        askedOnce(h, [&] { return static_cast<float>(h->getUnitCType()); });
    }
}

// Types below and above the known slots are refused by all three calls. The list of heard calls
// stays empty, so the script is not told of a refused buff.
TEST_F(UnitLogicTest, WrongBuffTypesAreLoggedAndRefused) {
    UnitUpdateLogic* u = unit("u", {20, 20});
    heard();
    for (int32_t type : {6, -1, 40}) {
        const std::string log = support::logOf([&] {
            EXPECT_FALSE(u->addBuff(type, 1.0f, 1.0f));
            EXPECT_FALSE(u->removeBuff(type));
            EXPECT_FALSE(u->hasBuff(type));
        });
        EXPECT_NE(log.find("Wrong Buff type(" + std::to_string(type) + ")!"), std::string::npos) << log;
    }
    EXPECT_TRUE(heard().empty());
}

// Armour is used up before the unit is hurt. With armour 25, damage 10 leaves 15 and the unit
// receives nothing; damage 30 removes the buff and passes on the remaining 5.
TEST_F(UnitLogicTest, DamageGoesThroughArmourAndInvulnerability) {
    struct Case {
        const char* what;
        float armour;
        bool invulnerable;
        float damage;
        Lines expected;
    };
    const Case cases[] = {
        {"armour 25 takes 10", 25.0f, false, 10.0f, {"u onUpdateBuff 0 15"}},
        {"armour 25 gives way to 30", 25.0f, false, 30.0f, {"u onRemoveBuff 0", "u receiveDamage 5"}},
        {"no armour", 0.0f, false, 7.0f, {"u receiveDamage 7"}},
        {"invulnerable", 0.0f, true, 7.0f, {}},
        {"0.001 is not passed on", 0.0f, false, 0.001f, {}},
    };
    for (const Case& c : cases) {
        UnitUpdateLogic* u = unit("u", {20, 20});
        // Armour is an ordinary buff whose value is the damage it can still take, so a case with 0
        // adds none.
        if (c.armour > 0) u->addBuff(static_cast<int32_t>(BuffType::kineticArmor), c.armour, 0.0f);
        if (c.invulnerable) u->addBuff(static_cast<int32_t>(BuffType::invulnerability), 1.0f, 0.0f);
        heard();
        u->receiveDamage(c.damage);
        Lines got;
        for (const std::string& line : heard())
            if (line.find("getUnitCType") == std::string::npos) got.push_back(line);
        EXPECT_EQ(got, c.expected) << c.what;
        map::shutdown();
        map::init();
    }
}

// All cases share three buildings in a row from the unit at (20, 20): the wall 1 cell away, the
// mine 2 and the tower 6. Only the priority group and the hero's cell change from case to case.
TEST_F(UnitLogicTest, AttackersChooseHeroesAndBuildingsByPriority) {
    attackBase({{gameAPI::Building::btWall, 10, 30, 30},
                {gameAPI::Building::btTitanMine, 11, 40, 40},
                {gameAPI::Building::btGattlingTower, 12, 45, 45}});
    const std::tuple<const char*, int32_t, Vec2> buildings[] = {
        {"wall", 10, {21, 20}}, {"mine", 11, {22, 20}}, {"tower", 12, {26, 20}}};
    for (const auto& [name, uid, cell] : buildings) {
        // The uid links the logic to its entry in the base above, where the building's type is
        // given. The cells listed there differ from those of the objects, and the expected results
        // follow the objects.
        auto* logic = update_logic_export::createBuildingUpdateLogic(object(name, cell));
        logic->setBuildingUID(uid);
    }
    struct Case {
        const char* what;
        int32_t group;
        Vec2 heroCell;
        float range;
        const char* expected;
    };
    // The range is 6 throughout, exactly the tower's distance. A hero at (25, 20) is 5 away and in
    // range, one at (40, 20) is 20 away and out. In group 2 the tower wins even over a hero about
    // 1.4 away, while in group 3 a hero in range still beats the wall beside the unit.
    const Case cases[] = {
        {"no priority: a hero in range wins over a nearer building", 0, {25, 20}, 6.0f, "h"},
        {"no priority, hero out of range: the nearest building that is no wall", 0, {40, 20}, 6.0f, "mine"},
        {"towers first", 2, {40, 20}, 6.0f, "tower"},
        {"a tower replaced another: the hero is not asked", 2, {21, 21}, 6.0f, "tower"},
        {"walls first with the wall first in order: the hero still wins", 3, {25, 20}, 6.0f, "h"},
        {"walls first, hero far", 3, {40, 20}, 6.0f, "wall"},
    };
    for (const Case& c : cases) {
        UnitUpdateLogic* u = unit("u", {20, 20});
        answer("u", "getPriorityBuildingGroup", std::to_string(c.group));
        hero("h", c.heroCell, false, -1001);
        run("found = nil");
        lua_State* L = luaZev::getLuaState();
        // The target comes back as a script reference, so it is stored in a global for eval to
        // read its name.
        pushLuaRef(L, u->findTarget(c.range));
        lua_setglobal(L, "found");
        EXPECT_EQ(eval("found and found.name"), c.expected) << c.what;
        // Only the unit and the hero are ended between cases; the buildings must stay for the next
        // one.
        objectOf(u)->removeSelf();
        objectOf(HeroUpdateLogic::getHero(0))->removeSelf();
    }
    map::shutdown();
}

// The dead attacker and the unit of the same side are both 1 cell away and are passed over, so the
// attacker at 4 cells wins over the one at 10. The range given is 1, which shows that it does not
// limit a defender's search.
TEST_F(UnitLogicTest, DefendersChooseTheNearestAttacker) {
    UnitUpdateLogic* defender = unit("d", {20, 20}, false);
    unit("far", {30, 20});
    unit("near", {24, 20});
    UnitUpdateLogic* dead = unit("dead", {21, 20});
    dead->setState(UnitUpdateLogic::stateDead);
    unit("friend", {20, 21}, false);
    lua_State* L = luaZev::getLuaState();
    pushLuaRef(L, defender->findTarget(1.0f));
    lua_setglobal(L, "found");
    EXPECT_EQ(eval("found and found.name"), "near");
}

// Heroes a and b are both 2 cells away, and a was created first.
TEST_F(UnitLogicTest, NearestHeroKeepsTheFirstOnTies) {
    UnitUpdateLogic* u = unit("u", {20, 20});
    hero("a", {22, 20}, false, -1001);
    hero("b", {18, 20}, false, -1002);
    hero("own", {20, 20}, true, -1003);
    lua_State* L = luaZev::getLuaState();
    // A range equal to the distance still counts, 1.9 is too short, and range 0 would find the
    // hero on the unit's own cell if sides were not compared.
    const std::pair<float, const char*> cases[] = {{2.0f, "a"}, {1.9f, "nil"}, {0.0f, "nil"}};
    for (const auto& [range, expected] : cases) {
        pushLuaRef(L, u->findNearestHero(range));
        lua_setglobal(L, "found");
        EXPECT_EQ(eval("found and found.name"), expected) << range;
    }
}

TEST_F(UnitLogicTest, APointNearTheTargetIsProposedOnceThenForgotten) {
    GameLuaObject* target = object("target", {40, 40});
    // The target takes up its own cell, so a free place has to be looked for around it.
    map::fillCellsWithObject(Vec2(40, 40), 1, target);
    UnitUpdateLogic* u = unit("u", {30, 30});
    const Vec2 first = u->gotoAnotherPointNearTarget({40, 40}, target, 3.0f);
    EXPECT_GE(first.x, 0.0f);
    EXPECT_LE(std::abs(first.x - 40.0f) + std::abs(first.y - 40.0f), 2.0f) << first.x << "," << first.y;
    // The pair -1, -1 means that there is no proposal. Having answered once, the unit declines the
    // next call for this target, and that refusal clears the memory, so the third call gives the
    // first cell again.
    const Vec2 second = u->gotoAnotherPointNearTarget({40, 40}, target, 3.0f);
    EXPECT_EQ(second.x, -1.0f);
    EXPECT_EQ(second.y, -1.0f);
    const Vec2 third = u->gotoAnotherPointNearTarget({40, 40}, target, 3.0f);
    EXPECT_EQ(third.x, first.x);
    EXPECT_EQ(third.y, first.y);
    target->removeSelf();
    // The ended target is forgotten: the same cell is proposed again for a new object.
    GameLuaObject* other = object("other", {40, 40});
    map::fillCellsWithObject(Vec2(40, 40), 1, other);
    // The call before this one made a proposal, so a memory tied to the place instead of the
    // object would give -1 here.
    EXPECT_EQ(u->gotoAnotherPointNearTarget({40, 40}, other, 3.0f).x, first.x);
}

// One other unit on the same spot is still accepted; the second one makes the place crowded.
TEST_F(UnitLogicTest, CrowdedUnitsAskForAnotherPlace) {
    UnitUpdateLogic* u = unit("u", {20, 20});
    unit("a", {20, 20});
    EXPECT_FALSE(u->mayBeNeedAnotherPosNearTarget());
    unit("b", {20, 20});
    EXPECT_TRUE(u->mayBeNeedAnotherPosNearTarget());
}

// The samples mark the edges of the valid uids: 0 and 1023 are accepted, -1 down to -999 are not,
// and -1000 and below are accepted again.
TEST_F(UnitLogicTest, BattleUidsAndLookUps) {
    const std::pair<int32_t, bool> uids[] = {{0, true},      {1023, true},  {-1, false},   {-999, false},
                                             {-1000, true}, {-1001, true}, {-5000, true}, {-500, false}};
    for (const auto& [uid, valid] : uids) EXPECT_EQ(UnitUpdateLogic::isValidUID(uid), valid) << uid;
    UnitUpdateLogic* u = unit("u", {20, 20});
    u->setUID(-1000);
    HeroUpdateLogic* h = hero("h", {21, 20}, true, -1001);
    UnitUpdateLogic* v = unit("v", {22, 20});
    v->setUID(4);
    EXPECT_EQ(UnitUpdateLogic::findByUID(-1000), u) << "-1000 is looked up among units";
    EXPECT_EQ(UnitUpdateLogic::findByUID(-1001), h);
    EXPECT_EQ(UnitUpdateLogic::findByUID(4), v);
    EXPECT_EQ(UnitUpdateLogic::findByUID(5), nullptr);
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 3);
    // With three units listed, 3 is the first index past the end. The call logs, raises an assert
    // and returns null.
    const std::string log = support::logOf([] { EXPECT_EQ(UnitUpdateLogic::getUnit(3), nullptr); });
    EXPECT_NE(log.find("UnitUpdateLogic::getUnit - invalid index: 3"), std::string::npos);
    EXPECT_EQ(asserts.take(), (Lines{"index >= 0 && index < mUnits.size()"}));
    // The last entry takes the place of a removed one.
    objectOf(u)->removeSelf();
    // v moves from index 2 to index 0 and h keeps index 1. An index is therefore good only until
    // the next removal.
    EXPECT_EQ(UnitUpdateLogic::getUnit(0), v);
    EXPECT_EQ(UnitUpdateLogic::getUnit(1), h);
}

// Logics end (and go to the graveyard) rather than being deleted.
struct EndLogic {
    void operator()(UnitUpdateLogic* logic) const { logic->endLogic(); }
};
using EndingUnit = std::unique_ptr<UnitUpdateLogic, EndLogic>;

// Fills the registry to its limit, adds one more, then frees a place and fills it again. The
// constructor cannot refuse, so the extra logic exists without being listed, and ending it must
// not disturb the listed ones.
TEST_F(UnitLogicTest, TheRegistryOf1024RefusesTheNextUnitCleanly) {
    // Declared before the units so that it is destroyed after them, since each logic keeps a plain
    // pointer to its position. Holding the positions by pointer keeps their addresses fixed while
    // the vector grows.
    std::vector<std::unique_ptr<GamePosition>> positions;
    std::vector<EndingUnit> units;
    const auto make = [&](int32_t uid) {
        positions.push_back(std::make_unique<GamePosition>());
        EndingUnit logic(new UnitUpdateLogic(positions.back().get(), nullptr));
        logic->setUID(uid);
        return logic;
    };
    // The uids run from 0 to 1023, so each one equals the unit's index in the full registry.
    for (int32_t uid = 0; uid < UnitUpdateLogic::kMaxUnits; ++uid) units.push_back(make(uid));
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 1024);
    EXPECT_TRUE(asserts.take().empty());

    EndingUnit refused = make(5000);
    EXPECT_EQ(asserts.take(), (Lines{"canAdd()"}));
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 1024);
    EXPECT_EQ(UnitUpdateLogic::findByUID(5000), nullptr);
    EXPECT_EQ(UnitUpdateLogic::getUnit(1023), units.back().get());
    // Ending the unlisted unit takes nothing out of the registry.
    refused.reset();
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 1024);
    EXPECT_EQ(UnitUpdateLogic::findByUID(1023), units.back().get());

    // A freed place is taken by the next unit.
    units.front().reset();
    // The unit with uid 1023 was last and now fills index 0, which leaves the free place at the
    // end.
    EXPECT_EQ(UnitUpdateLogic::getUnit(0), units.back().get());
    units.push_back(make(6000));
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 1024);
    EXPECT_EQ(UnitUpdateLogic::findByUID(6000), units.back().get());
    EXPECT_TRUE(asserts.take().empty());
    units.clear();
    EXPECT_EQ(UnitUpdateLogic::getNumUnits(), 0);
}

}  // namespace
