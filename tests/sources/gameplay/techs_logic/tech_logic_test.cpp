// The technology base: level set-up with module bonuses, the countdown and its end, forced ends in the battle
// log, the active list and its questions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/profile/profile.h"
#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using battle_test::TechRig;
using Lines = std::vector<std::string>;
using namespace techs_logic;

// Covers what the technologies have in common: values taken from level and module, the countdown,
// forced ends, and the static list that answers by uid and by type. Tests make technologies from
// Lua on map objects and step them by hand, so time passes only where a test says so. Two states
// are kept apart throughout: having expired, which happens once, and the live time, which goes on
// counting down after a forced end. techFinishes() closes the battle's log and plays it back to a
// listener, so it belongs at the end of a test.
class TechLogicTest : public TechRig {
protected:
    // The technology finishes of the finished battle log.
    Lines techFinishes(gameAPI::StarBase* base) {
        gameAPI::AttackLog& log = base->getAttackInfo().getAttackLog();
        gameAPI::protocol::stop();
        EXPECT_TRUE(log.finishRecording());
        gameAPI::AttackLog player;
        attack_test::EventLines listener(&player);
        play(player, listener, attack_test::written(log));
        Lines finishes;
        for (const std::string& line : listener.lines)
            if (line.rfind("techFinish", 0) == 0) finishes.push_back(line);
        return finishes;
    }
};

TEST_F(TechLogicTest, LevelsTakeDurationAndRangeWithTheModulesPercentages) {
    std::string modules = star_base_test::modulesDocumentBody();
    const std::string health = "<key>tier1_health</key><integer>20</integer>";
    const std::string bonuses = "<key>tier1_duration</key><integer>20</integer><key>tier1_range</key><integer>10</integer>";
    // Puts the bonuses in front of each health key. The insertion moves the found key back by
    // bonuses.size(), so the search resumes one character after its new start; without the + 1 it
    // would find the same key forever.
    for (size_t at = modules.find(health); at != std::string::npos; at = modules.find(health, at + bonuses.size() + 1))
        modules.insert(at, bonuses);
    star_base_test::setDocument(ctModules, modules);
    // The module is made for the fury's type alone, so the air strike below shows the bare level
    // values: 10 s and range 5 against 10 * 1.2 = 12 s and 5 * 1.1 = 5.5.
    const auto playerModules = star_base_test::playerModules(
        4, {{1, gameAPI::Module::getTypeForTech(techs::ttFury), gameAPI::Module::tSimple, 0,
             {gameAPI::Module::aDuration + 1, gameAPI::Module::aRange + 1}, true}});
    techBase({}, &playerModules);

    auto* fury = tech<FuryUpdateLogic>("Fury", "fury", {20, 20});
    auto* plain = tech<AirStrikeUpdateLogic>("AirStrike", "plain", {20, 20});
    ASSERT_NE(fury, nullptr);
    ASSERT_NE(fury->getModule(), nullptr);
    EXPECT_FLOAT_EQ(fury->getLiveTime(), 12.0f) << "10 s with a duration of 20 percent";
    EXPECT_FLOAT_EQ(fury->getTotalLiveTime(), 12.0f);
    EXPECT_FLOAT_EQ(fury->getRange(), 5.5f);
    EXPECT_EQ(plain->getModule(), nullptr);
    EXPECT_FLOAT_EQ(plain->getLiveTime(), 10.0f);
    EXPECT_FLOAT_EQ(plain->getRange(), 5.0f);
    EXPECT_EQ(eval("fury:getLevel()"), "0");

    // The inventory's answer replaces the module while the technology runs: the technology holds it no more.
    gameAPI::profile::getStarBase()->getInventory().clear();
    // The module must read as gone before the sweep already, and still after it.
    EXPECT_EQ(fury->getModule(), nullptr);
    graveyard::sweep();
    EXPECT_EQ(fury->getModule(), nullptr);

    // A fresh technology has level -1, which a wrong level does not change; the type is fixed by the class.
    run("fresh = objects['plain'].object:createEarthquakeUpdateLogic()");
    const std::string log = support::logOf([&] { run("fresh:setLevel(-1) fresh:setType(2)"); });
    EXPECT_EQ(eval("fresh:getLevel()"), "-1");
    EXPECT_EQ(eval("fresh:getTechType()"), "2");
    EXPECT_NE(log.find("Wrong Tech level(-1)!"), std::string::npos) << log;
    EXPECT_NE(log.find("Wrong Tech Type(2)!"), std::string::npos) << log;
}

TEST_F(TechLogicTest, TheCountdownEndsOnceOnTheStepBelowZero) {
    techBase({{gameAPI::Building::btTitanMine, 11, 40, 40}});
    building("mine", {30, 30}, 11);
    // Level 1 lasts 0.05 s: the first 1/30 step leaves 0.0167 s, the second -0.0167 s.
    auto* strike = tech<AirStrikeUpdateLogic>("AirStrike", "strike", {20, 20}, 1);
    run("strike:addTarget(11)");
    strike->update(GameLuaObject::kFixedStep);
    EXPECT_TRUE(strikes().empty());
    EXPECT_FALSE(strike->hasExpired());
    strike->update(GameLuaObject::kFixedStep);
    EXPECT_TRUE(strike->hasExpired());
    EXPECT_EQ(strikes(), (Lines{"strike 11 100.000"}));
    // The record was emptied by the check above, so a second blow in these steps would show up
    // here.
    steps(strike, 10);
    EXPECT_TRUE(strikes().empty()) << "an ended technology stays idle";
    EXPECT_NE(objectOf(strike), nullptr) << "the scripts remove the map object";
}

TEST_F(TechLogicTest, AliveTechsAreThoseWithTimeLeftAbove0) {
    techBase({});
    auto* fury = tech<FuryUpdateLogic>("Fury", "fury", {20, 20});
    // 0.5 and 0.25 are exact in binary, so two steps of 0.25 land on exactly 0. Steps of 1/30 s
    // would not hit this border between "not alive" and "not yet expired" reliably.
    run("fury:setLiveTime(0.5)");
    EXPECT_EQ(eval("TechUpdateLogic:hasAliveTech(techs.ttFury)"), "true");
    EXPECT_FALSE(TechUpdateLogic::hasAliveTech(techs::ttNanoHeal));
    fury->update(0.25f);
    EXPECT_TRUE(TechUpdateLogic::hasAliveTech(techs::ttFury));
    fury->update(0.25f);
    EXPECT_EQ(fury->getLiveTime(), 0.0f);
    EXPECT_FALSE(fury->hasExpired()) << "exactly 0 is not below 0";
    EXPECT_FALSE(TechUpdateLogic::hasAliveTech(techs::ttFury));
    EXPECT_EQ(TechUpdateLogic::findByUID(fury->getUID()), fury);
    run("fury:setUID(77)");
    // The list is searched by the current uid, so a changed uid is found at once, without listing
    // the technology again.
    EXPECT_EQ(TechUpdateLogic::findByUID(77), fury);
    objectOf(fury)->removeSelf();
    EXPECT_EQ(TechUpdateLogic::findByUID(77), nullptr);
    EXPECT_TRUE(TechUpdateLogic::techs().size() == 0);
}

// An early end leaves the live time as it is: a fury force-ended with 5 s left is still alive by its time, until
// the time runs out or its map object ends.
TEST_F(TechLogicTest, AForceEndedTechKeepsItsLiveTime) {
    techBase({});
    auto* fury = tech<FuryUpdateLogic>("Fury", "fury", {20, 20});
    run("fury:setLiveTime(5)");
    run("fury:forceEnd()");
    EXPECT_TRUE(fury->hasExpired());
    EXPECT_EQ(fury->getLiveTime(), 5.0f);
    EXPECT_EQ(eval("TechUpdateLogic:hasAliveTech(techs.ttFury)"), "true");
    // 149 steps of 1/30 s take about 4.97 s of the 5; the single step of 0.1 s that follows is
    // larger than the rest and brings the time below 0.
    steps(fury, 149, 1.0f / 30.0f);
    EXPECT_TRUE(TechUpdateLogic::hasAliveTech(techs::ttFury)) << "1/30 s of 5 s is left";
    fury->update(0.1f);
    EXPECT_FALSE(TechUpdateLogic::hasAliveTech(techs::ttFury));
    // Time is given back so that the answer below can turn false only through the removal of the
    // map object, not through a countdown that has run out.
    run("fury:setLiveTime(5)");
    objectOf(fury)->removeSelf();
    EXPECT_FALSE(TechUpdateLogic::hasAliveTech(techs::ttFury)) << "an ended map object takes its technology along";
}

TEST_F(TechLogicTest, UIDsCountEveryTechnologyMadeAndTheListHolds32) {
    techBase({});
    auto* first = tech<FuryUpdateLogic>("Fury", "t0", {20, 20});
    auto* second = tech<FuryUpdateLogic>("Fury", "t1", {20, 20});
    EXPECT_EQ(second->getUID(), first->getUID() + 1);
    // Together with the two above this makes 33 technologies. The last one finds the list full: it
    // raises the assert and stays unlisted, though its logic exists.
    for (int32_t i = 2; i < 33; ++i) tech<FuryUpdateLogic>("Fury", "t" + std::to_string(i), {20, 20});
    EXPECT_EQ(TechUpdateLogic::techs().size(), 32);
    EXPECT_EQ(asserts.take(), (Lines{"canAdd()"}));
    // Removing a listed one makes room, but the refused technology does not move up into it, so
    // the size drops to 31.
    objectOf(first)->removeSelf();
    EXPECT_EQ(TechUpdateLogic::techs().size(), 31) << "the unlisted one leaves nothing behind";
}

TEST_F(TechLogicTest, EachBattleNumbersItsTechnologiesFromZero) {
    ASSERT_NE(techBase({}), nullptr);
    EXPECT_EQ(tech<FuryUpdateLogic>("Fury", "a", {20, 20})->getUID(), 0);
    EXPECT_EQ(tech<FuryUpdateLogic>("Fury", "b", {20, 20})->getUID(), 1);
    // Without the release the third technology would have to go on with uid 2; the numbering
    // starts over with the new battle.
    gameAPI::profile::releaseStarBase();
    ASSERT_NE(techBase({}), nullptr);
    EXPECT_EQ(tech<FuryUpdateLogic>("Fury", "c", {20, 20})->getUID(), 0);
}

TEST_F(TechLogicTest, AForcedEndIsRecordedOnlyInBattleAndEndsOnce) {
    struct Case {
        const char* name;
        gameAPI::AttackInfo::Status status;
        int32_t uid;
    };
    const Case cases[] = {
        {"finishing", gameAPI::AttackInfo::sFinishing, 8},
        {"battle", gameAPI::AttackInfo::sBattle, 9},
    };
    gameAPI::StarBase* base = techBase({{gameAPI::Building::btTitanMine, 11, 40, 40}});
    building("mine", {30, 30}, 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* strike = tech<AirStrikeUpdateLogic>("AirStrike", c.name, {20, 20});
        run(std::string(c.name) + ":addTarget(11) " + c.name + ":setUID(" + std::to_string(c.uid) + ")");
        // Set after the technology is made and before its forced end, so the two cases differ in
        // the status under which the end happens.
        base->getAttackInfo().setStatus(c.status);
        // Three ends in a row, two forced and one plain, of which only the first may strike.
        run(std::string(c.name) + ":forceEnd() " + c.name + ":forceEnd() " + c.name + "['end'](" + c.name + ")");
        // 400 steps are about 13.3 s, more than the 10 s of level 0, so the countdown passes 0 on
        // the ended strike as well and must not hit again.
        steps(strike, 400);
        EXPECT_EQ(strikes(), (Lines{"strike 11 100.000"})) << "one hit for every way of ending";
        EXPECT_LT(strike->getLiveTime(), 0.0f) << "the countdown still runs out";
    }
    // Uid 8 ended while the attack was finishing and left no entry; uid 9 ended in battle and left
    // exactly one in spite of its repeated ends.
    EXPECT_EQ(techFinishes(base), (Lines{"techFinish 9"}));
}

}  // namespace
