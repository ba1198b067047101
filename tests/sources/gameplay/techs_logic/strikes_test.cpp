// Technologies that hit buildings: the air strike, the earthquake, the EMP strike, the dirty bomb and the hacking,
// with their damage tables, target rules and the loop sound the EMP strikes share.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using battle_test::TechRig;
using Lines = std::vector<std::string>;
using gameAPI::Building;
using namespace techs_logic;

// Checks which buildings the targeted technologies hit, when and how hard. A test loads a base,
// binds map logics to its buildings by uid, hands uids to a technology through Lua and steps it.
// The Lua strike function records each hit as text, and strike() builds the same text for
// comparison, so both must keep the same format with three decimals. Taking the strikes empties
// the record, so each check sees just the hits since the one before.
std::string strike(int32_t uid, float amount) {
    char line[64];
    std::snprintf(line, sizeof line, "strike %d %.3f", uid, amount);
    return line;
}

class StrikesTest : public TechRig {
protected:
    // Steps the logic until its end, answering the step numbers (from 1) at which strikes were heard, one entry
    // per strike.
    std::vector<int32_t> strikeSteps(UpdateLogic* logic, int32_t maxSteps) {
        std::vector<int32_t> at;
        for (int32_t i = 1; i <= maxSteps; ++i) {
            logic->update(GameLuaObject::kFixedStep);
            for (size_t n = strikes().size(); n > 0; --n) at.push_back(i);
        }
        return at;
    }
    towers_logic::GatlingUpdateLogic* boundGatling(const std::string& name, const Vec2& cell, int32_t uid) {
        return gatling(name, cell, uid);
    }
};

TEST_F(StrikesTest, AnAirStrikeHitsItsTargetsByTheDamageTableAtItsEnd) {
    gameAPI::StarBase* base = techBase({{Building::btTitanMine, 11, 40, 40},
                                        {Building::btTitanStorage, 12, 44, 40},
                                        {Building::btWall, 13, 48, 40},
                                        {Building::btTitanMine, 14, 52, 40},
                                        {Building::btPlasmaTower, 15, 56, 40},
                                        {Building::btPlasmaTower, 16, 60, 40}});
    building("mine", {30, 30}, 11);
    building("storage", {31, 30}, 12);
    building("wall", {32, 30}, 13);
    building("ruin", {33, 30}, 14);
    // This tower is never updated in the test, so its appear delay can't run out and it is still
    // hidden when the strike lands.
    tower(&tower_export::createPlasmaUpdateLogic, "hidden", {34, 30}, 15)->setAppearDelay(1.0f);
    auto* shown = tower(&tower_export::createPlasmaUpdateLogic, "shown", {35, 30}, 16);
    shown->setAppeared();
    base->getBuildingByUID(14)->setCurrentHealth(0.0);

    auto* empty = tech<AirStrikeUpdateLogic>("AirStrike", "empty", {20, 20});
    auto* air = tech<AirStrikeUpdateLogic>("AirStrike", "air", {20, 20});
    run("for _, uid in ipairs({11, 12, 13, 14, 15, 16, 99, 11}) do air:addTarget(uid) end");
    heard();
    // 301 steps of 1/30 s are about 10.03 s, just over the 10 s of level 0. The second strike
    // stops at 299 steps (9.97 s) to show that nothing comes early, and two more steps carry it
    // over the end.
    steps(empty, 301);
    EXPECT_TRUE(empty->hasExpired());
    EXPECT_TRUE(strikes().empty()) << "no targets, no strikes";
    steps(air, 299);
    EXPECT_TRUE(strikes().empty()) << "nothing before the end";
    // The amounts are the level's damage of 100 times the rate: 200 for the storage at 2, 50 for
    // the shown tower at 0.5. The wall's rate of 0 still produces a strike, with amount 0. Hits
    // come in the order the targets were added.
    steps(air, 2);
    // Mines and plasma towers at the default rate 1, storages at 2, walls at 0; the ruin, the hidden plasma
    // tower and the unknown uid are skipped; a uid given twice is hit twice.
    EXPECT_EQ(strikes(), (Lines{strike(11, 100), strike(12, 200), strike(13, 0), strike(16, 50), strike(11, 100)}));
}

TEST_F(StrikesTest, AnEarthquakeSpreadsItsHitsAndAnEarlyEndHitsTheRest) {
    techBase({{Building::btTitanMine, 11, 40, 40}, {Building::btTitanMine, 12, 44, 40},
              {Building::btTitanMine, 13, 48, 40}, {Building::btTitanMine, 14, 52, 40}});
    for (int32_t uid = 11; uid <= 14; ++uid) building("b" + std::to_string(uid), {30.0f + uid, 30}, uid);

    struct Case {
        const char* name;
        int32_t endAfterSteps;  // 0: runs out
        std::vector<int32_t> steps;
    };
    // 2 s over four targets: one hit every 0.5 s (15 steps of 1/30 s, within one step).
    const Case cases[] = {
        {"runsOut", 0, {15, 30, 45, 60}},
        {"endedEarly", 20, {15, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* quake = tech<EarthquakeUpdateLogic>("Earthquake", c.name, {20, 20});
        ASSERT_NE(quake, nullptr);
        run(std::string("q = ") + c.name + " q:setLiveTime(2) for uid = 11, 14 do q:addTarget(uid) end");
        heard();
        std::vector<int32_t> at;
        // 70 steps go past the 60 that 2 s take, so a surplus hit would be caught by the size
        // check.
        for (int32_t i = 1; i <= 70; ++i) {
            // The end replaces the update of step 20. One target was hit at step 15, so the other
            // three are all hit at 20. The method is reached by index because "end" is a reserved
            // word in Lua.
            if (i == c.endAfterSteps) run("q['end'](q)");
            else quake->update(GameLuaObject::kFixedStep);
            for (size_t n = strikes().size(); n > 0; --n) at.push_back(i);
        }
        ASSERT_EQ(at.size(), c.steps.size());
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.steps[i], 1) << i;
    }
}

TEST_F(StrikesTest, EmpStrikesPulseByWholeSecondsAndBlockTheirTowers) {
    gameAPI::StarBase* base = techBase({{Building::btGattlingTower, 21, 40, 40}});
    auto* tower = boundGatling("tower", {30, 30}, 21);
    const float maxHealth = static_cast<float>(base->getBuildingByUID(21)->getMaxHealth());
    ASSERT_GT(maxHealth, 0.0f);
    struct Case {
        float seconds;
        int32_t ticks;
    };
    // The pulse count is not a plain rounding of the seconds: 1.5 s expects 2 pulses, yet 3.7 s
    // expects 3, and 0.5 s still gets one.
    for (const Case& c : {Case{0.5f, 1}, Case{1.5f, 2}, Case{3.7f, 3}}) {
        SCOPED_TRACE(c.seconds);
        const std::string name = "emp" + std::to_string(c.ticks);
        auto* emp = tech<EmpStrikeUpdateLogic>("EmpStrike", name, {20, 20});
        // The live time comes from the level: set it there, then level the strike again.
        star_base_test::setLevelValue(ctTechnologies, "emp_strike", 0, "duration", 0);
        plist::Elem level = plist::Elem(config::get(ctTechnologies)).getElem("emp_strike").getElemByIndex(0);
        // The entry is taken out and added again as a float, because the durations tried here have
        // fractions.
        level.removeElem("duration");
        level.addFloat("duration", c.seconds);
        run(name + ":setLevel(0) " + name + ":addTarget(21) " + name + ":start()");
        EXPECT_TRUE(tower->isEmpBlocking());
        heard();
        // The sum must be the same in all three cases, maxHealth * 100 * 0.5, however many pulses
        // it is split into; the size of a single pulse is not checked.
        float total = 0.0f;
        int32_t hits = 0;
        // 200 steps are about 6.7 s, longer than the longest case of 3.7 s, so the hits counted
        // are those of the strike's whole life.
        for (int32_t i = 0; i < 200; ++i) {
            emp->update(GameLuaObject::kFixedStep);
            for (const std::string& line : strikes()) {
                ++hits;
                total += std::stof(line.substr(line.rfind(' ') + 1));
            }
        }
        EXPECT_EQ(hits, c.ticks);
        // Damage 100 at the towers' rate 0.5: half the tower's health over all pulses.
        EXPECT_NEAR(total, maxHealth * 50.0f, maxHealth * 0.01f);
        objectOf(emp)->removeSelf();
        // The loop above steps only the strike. This single step of 5 s, longer than any case,
        // gives the tower's block time to run out, so that the next isEmpBlocking() check speaks
        // for its own strike.
        tower->update(5.0f);
    }
}

TEST_F(StrikesTest, EmpAndHackingTakeAtMostEightFreeTowers) {
    Buildings buildings;
    for (uint32_t uid = 21; uid <= 30; ++uid)
        buildings.emplace_back(Building::btGattlingTower, uid, 10 + 3 * static_cast<int32_t>(uid - 21), 40);
    techBase(buildings);
    std::vector<towers_logic::GatlingUpdateLogic*> towers;
    for (int32_t uid = 21; uid <= 30; ++uid) towers.push_back(boundGatling("t" + std::to_string(uid), {30, 30}, uid));
    // Index 9 is uid 30, the first uid the strike is offered below.
    towers[9]->addHacking(5.0f, 1.0f);

    tech<EmpStrikeUpdateLogic>("EmpStrike", "emp", {20, 20});
    // Counting down decides who is left out: 30 is already hacked and takes no place, 29 to 22
    // fill the eight places, and 21 comes too late.
    run("for uid = 30, 21, -1 do emp:addTarget(uid) end emp:start()");
    EXPECT_EQ(asserts.take(), (Lines{"canAdd()"})) << "the hacked tower is skipped, the ninth free one refused";
    int32_t blocked = 0;
    for (auto* t : towers) blocked += t->isEmpBlocking();
    EXPECT_EQ(blocked, 8);
    EXPECT_FALSE(towers[0]->isEmpBlocking()) << "uid 21 came ninth";
    EXPECT_FALSE(towers[9]->isEmpBlocking());

    auto* hack = tech<HackingUpdateLogic>("Hacking", "hack", {20, 20});
    // Uid 22 is still blocked by the EMP strike, while 21 was refused by it and is therefore free
    // to be hacked.
    run("hack:addTarget(22) hack:addTarget(21) hack:start()");
    EXPECT_TRUE(towers[0]->isHacking()) << "the free tower is hacked";
    EXPECT_FALSE(towers[1]->isHacking()) << "an EMP-blocked tower is not";
    EXPECT_EQ(hack->getTechType(), techs::ttHacking);
}

TEST_F(StrikesTest, RunningEmpStrikesShareOneLoop) {
    techBase({{Building::btGattlingTower, 21, 40, 40}});
    boundGatling("tower", {30, 30}, 21);
    // Reached through the class, not through a strike, so the user count can still be read after
    // the strikes are removed.
    const SharedLoopSound& loop = EmpStrikeUpdateLogic::loopSound();
    auto* first = tech<EmpStrikeUpdateLogic>("EmpStrike", "first", {20, 20});
    auto* second = tech<EmpStrikeUpdateLogic>("EmpStrike", "second", {20, 20});
    auto* idle = tech<EmpStrikeUpdateLogic>("EmpStrike", "idle", {20, 20});
    run("first:addTarget(21) first:start() second:addTarget(21) second:start() idle:start()");
    EXPECT_EQ(loop.getUsers(), 2) << "a strike without targets plays nothing";
    // The second call must not release again: that would take away the user that belongs to the
    // other strike and silence it while it runs.
    run("first:forceEnd() first:forceEnd()");
    EXPECT_EQ(loop.getUsers(), 1);
    objectOf(first)->removeSelf();
    EXPECT_EQ(loop.getUsers(), 1) << "an ended strike leaves once";
    objectOf(second)->removeSelf();
    EXPECT_EQ(loop.getUsers(), 0) << "a strike removed while running leaves too";
    objectOf(idle)->removeSelf();
    EXPECT_EQ(loop.getUsers(), 0);
}

TEST_F(StrikesTest, ADirtyBombHitsOnceASecondFirstWithItsBlow) {
    techBase({{Building::btTitanStorage, 12, 44, 40}, {Building::btTitanMine, 11, 40, 40}});
    building("storage", {30, 30}, 12);
    auto* mine = building("mine", {31, 30}, 11);
    auto* bomb = tech<DurtyBombUpdateLogic>("DurtyBomb", "bomb", {20, 20});
    run("bomb:addTarget(12) bomb:addTarget(11) bomb:addTarget(99) bomb:setLiveTime(2.5)");
    heard();
    // 29 steps are 0.97 s; the next two reach 1.03 s and cross the first whole second. The unknown
    // uid 99 leaves no strike.
    steps(bomb, 29);
    EXPECT_TRUE(strikes().empty());
    steps(bomb, 2);
    EXPECT_EQ(strikes(), (Lines{strike(12, 200), strike(11, 100)}));
    mine->getModel()->setCurrentHealth(0.0);
    // At 2.03 s the storage takes the level's dps of 7 times its rate of 2, which makes 14.
    steps(bomb, 30);
    EXPECT_EQ(strikes(), (Lines{strike(12, 14)})) << "then 7 per second; destroyed buildings are skipped";
    // Now at 3.03 s: a third hit would be due at 3 s, but the live time of 2.5 s ran out before
    // it.
    steps(bomb, 30);
    EXPECT_TRUE(strikes().empty()) << "ended after 2.5 s";
}

}  // namespace
