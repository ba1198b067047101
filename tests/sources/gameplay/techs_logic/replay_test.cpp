// In a replay the battle log re-enacts what technologies do: they count down and end, but hit, block and buff
// nothing themselves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using battle_test::TechRig;
using gameAPI::Building;
using namespace techs_logic;

// Runs nine kinds of technology through a whole life in a base loaded in replay mode and expects
// no strike, tower block, hack, buff or heal from them. Each one is made, set up and started from
// Lua, then stepped past its end, beside a tower and a marine that an effect could reach.
class ReplayTest : public TechRig {};

TEST_F(ReplayTest, TechnologiesApplyNoEffectsInReplays) {
    auto answer = star_base_test::builder::answerForMode(gameAPI::modeReplay);
    star_base_test::builder::addBuild(answer, Building::btTitanMine, 11, 1, 40, 40);
    star_base_test::builder::addBuild(answer, Building::btGattlingTower, 21, 1, 44, 40);
    ASSERT_NE(load(std::move(answer)), nullptr);
    building("mine", {30, 30}, 11);
    auto* tower = gatling("tower", {31, 30}, 21);
    UnitUpdateLogic* marine = unit("marine", {21, 20});
    marine->setUID(1);

    struct Case {
        const char* kind;
        const char* setup;
    };
    // Kinds that work on targets get a building to act on; for the others getLevel() merely fills
    // the setup slot of the shared script line.
    const Case cases[] = {
        {"AirStrike", "addTarget(11)"}, {"Earthquake", "addTarget(11)"}, {"DurtyBomb", "addTarget(11)"},
        {"EmpStrike", "addTarget(21)"}, {"Hacking", "addTarget(21)"},    {"KineticArmor", "getLevel()"},
        {"Fury", "getLevel()"},         {"NanoHeal", "getLevel()"},      {"EnergyShield", "getLevel()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string name = std::string("t") + c.kind;
        auto* logic = tech<TechUpdateLogic>(c.kind, name, {20, 20});
        ASSERT_NE(logic, nullptr);
        EXPECT_TRUE(logic->isReplay());
        heard();
        run(name + ":" + c.setup + " " + name + ":start()");
        // 320 steps of 1/30 s make about 10.7 s, enough to outlast the 10 s of level 0, so effects
        // due at the end would show as well.
        steps(logic, 320);
        EXPECT_TRUE(logic->hasExpired());
        EXPECT_TRUE(strikes().empty());
        EXPECT_FALSE(tower->isEmpBlocking());
        EXPECT_FALSE(tower->isHacking());
        for (int32_t type = 0; type < UnitUpdateLogic::kNumBuffs; ++type) EXPECT_FALSE(marine->hasBuff(type)) << type;
        EXPECT_TRUE(heardOf("marine heal").empty());
    }
}

}  // namespace
