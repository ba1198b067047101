// StarBase, Hero and StarBaseHelper as the scripts use them: reference lists, creating buildings, crystals
// and resources, heroes, the helper without a base, prices, shields and the developer groups.

#include <algorithm>

#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/SinglePlayer/SinglePlayer.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/logic/shield/Shield.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "sources/tools/lua_support/base_exports/StarBaseHelperScriptExport.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"
#include "tests/sources/gameAPI/logic/attack/attack_answer.h"
#include "tests/sources/tools/lua_support/base_exports/base_script_rig.h"
#include "tests/support/export_reference.h"

namespace base_script_test {
namespace {

using gameAPI::heroes::Hero;

// Runs Lua chunks against a base built from a ProfileData answer and checks, beside the returned
// text, the actions queued for the server, the messages of failed asserts and, in places, the
// listener's events. answerFor shapes the answer; loadBase loads it and hands it to scripts as the
// global base, while StarBaseHelper finds the loaded base by itself. Reading actions, asserts or
// events also empties them, so a check covers what happened since the last read. Tests that load
// several bases release one before loading the next.
class StarBaseExportTest : public BaseScriptTest {
protected:
    // A base of the mode at headquarters level 3 with two pods, filled storages, two heroes and the crystals.
    ProfileData answerFor(gameAPI::StarBaseMode mode, uint32_t crystals = 1000) {
        ProfileData answer = builder::answerForMode(mode);
        // Build 0 is taken as the headquarters, so the answer from answerForMode must already hold
        // at least one build.
        auto* hq = answer.mutable_star_base()->mutable_builds(0);
        hq->set_level(3);
        // HeroesForAttackAndDefence relies on just these two types: it expects a count of 2 and
        // nil for type 2.
        for (const auto type : {game_logic::heroes::KILLER, game_logic::heroes::TANK}) {
            auto* hero = hq->add_heroes();
            hero->set_hero_type(type);
            hero->set_level(2);
        }
        builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
        builder::addBuild(answer, Building::btDronPod, 11, 1, 63, 60);
        builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 5, 10, 10),
                           game_logic::resources::TITAN, 100000);
        builder::addStored(builder::addBuild(answer, Building::btEnergyStorage, 21, 5, 17, 10),
                           game_logic::resources::ENERGY, 50000);
        answer.mutable_player_info()->set_crystals(crystals);
        return answer;
    }
    StarBase* loadBase(gameAPI::StarBaseMode mode, uint32_t crystals = 1000) {
        StarBase* base = load(answerFor(mode, crystals));
        // Drops the actions queued while loading, so that a later takeActions holds only what the
        // test itself caused.
        takeActions();
        setGlobal("base", base, "StarBase");
        return base;
    }
};

TEST_F(StarBaseExportTest, MethodTablesFollowTheirReferenceLists) {
    EXPECT_EQ(support::registeredMethods<StarBase>(), support::referenceNames("StarBase"));
    EXPECT_EQ(support::registeredMethods<Hero>(), support::referenceNames("Hero"));
    const Strings helper = support::registeredMethods<StarBaseHelper>();
    // TheHelperWithoutABase expects the same total when it calls the rows one by one, so a new
    // helper method needs the reference list and both numbers changed.
    EXPECT_EQ(helper.size(), 213u);
    EXPECT_EQ(helper, support::referenceNames("StarBaseHelper"));
}

TEST_F(StarBaseExportTest, CreatingABuildingAndItsRefusals) {
    struct Case {
        gameAPI::StarBaseMode mode;
        bool epic;
        int32_t type;
        int32_t count;  // buildings asked for, one after the other
        const char* answers;
        Strings asserted;
    };
    // The answer already holds one titan storage, number 20. An ordinary own base takes one more
    // and refuses the next, which gives "Building nil"; with the epic player id both are built.
    const Case cases[] = {
        {gameAPI::modeOwn, false, Building::btGattlingTower, 1, "Building", {}},
        {gameAPI::modeGuest, false, Building::btGattlingTower, 1, "nil", {"canChange()"}},
        {gameAPI::modeOwn, false, Building::btHeadquarters, 1, "nil", {"Nobody can create or remove headquaters!"}},
        {gameAPI::modeOwn, false, Building::btTitanStorage, 2, "Building nil",
         {"Can't build! Too many buildings of this type!"}},
        {gameAPI::modeOwn, true, Building::btTitanStorage, 2, "Building Building", {}},
    };
    for (const Case& c : cases) {
        ProfileData answer = answerFor(c.mode);
        if (c.epic) answer.set_player_id("EpicBase-7");
        StarBase* base = load(answer);
        takeActions();
        setGlobal("base", base, "StarBase");
        // The positions step by nine cells, x = 29 and then x = 38 at y = 30, which keeps the
        // second building clear of the first, so that its refusal comes from the count.
        std::string chunk = "local r = {} for i = 1, " + std::to_string(c.count) + " do local b = base:createBuilding(" +
                            std::to_string(c.type) +
                            ", {x = 20 + 9 * i, y = 30}) r[#r + 1] = b and 'Building' or 'nil' end "
                            "return table.concat(r, ' ')";
        EXPECT_EQ(run(chunk), c.answers) << c.type << " epic " << c.epic;
        // Compared for accepted calls too: a building that is created must leave no assert behind.
        EXPECT_EQ(asserts.take(), c.asserted) << c.type;
        // Until setGlobal runs again, the Lua global still names the released base, so no chunk
        // may use it in between.
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(StarBaseExportTest, CrystalsAndResources) {
    struct Case {
        gameAPI::StarBaseMode mode;
        const char* call;
        const char* answer;
        int32_t crystals;
        Strings asserted;
    };
    // Each row starts from 3 crystals. Taking 5 would leave -2, which an own base refuses;
    // developer mode answers true, but the count stays 3. An empty reason trips the assert and the
    // crystals are still added, 3 + 4 = 7. A resource amount of 0 is refused without an assert.
    const Case cases[] = {
        {gameAPI::modeOwn, "base:addCrystals(-5, 'test')", "false", 3, {"newCrystals >= 0"}},
        {gameAPI::modeDeveloper, "base:addCrystals(-5, 'test')", "true", 3, {}},
        {gameAPI::modeOwn, "base:addCrystals(4, '')", "true", 7, {"reason && strlen(reason) > 0"}},
        {gameAPI::modeGuest, "base:addCrystals(4, 'test')", "false", 3, {"canAddCrystals()"}},
        {gameAPI::modeOwn, "base:addResource(0, 0)", "false", 3, {}},
        {gameAPI::modeGuest, "base:addResource(0, 10)", "false", 3, {"canChange()"}},
        {gameAPI::modeOwn, "StarBaseHelper:addCrystals(-5, 'test')", "false", 3, {"newCrystals >= 0"}},
    };
    for (const Case& c : cases) {
        StarBase* base = loadBase(c.mode, 3);
        EXPECT_EQ(run(std::string("return ") + c.call), c.answer) << c.call << " in mode " << c.mode;
        EXPECT_EQ(base->getCrystals(), c.crystals) << c.call;
        EXPECT_EQ(asserts.take(), c.asserted) << c.call;
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(StarBaseExportTest, AnAntimatterChangeIsHeardOnce) {
    StarBase* base = loadBase(gameAPI::modeOwn);
    listen(base);
    // Empties the list of events, so that the comparison below starts from nothing.
    heard();
    const int32_t held = base->getAntimatter();
    const std::string after = std::to_string(held + 3);
    EXPECT_EQ(run("return base:addResource(2, 3), base:getResource(2), base:getAntimatter()"),
              "true," + after + "," + after);
    EXPECT_EQ(heard(), Strings{"onChangeResourcesCount"});
    // The count is now held + 3, so taking held + 4 would leave -1 whatever amount the answer came
    // with.
    EXPECT_EQ(run("return base:addResource(2, -" + std::to_string(held + 4) + "), base:getAntimatter()"),
              "false," + after);
    EXPECT_EQ(heard(), Strings{"onChangeResourcesCount"}) << "a refusal is heard too";
    EXPECT_EQ(asserts.take(), Strings{"newAntimatter >= 0"});
}

TEST_F(StarBaseExportTest, HeroesForAttackAndDefence) {
    struct Case {
        gameAPI::StarBaseMode mode;
        Strings actions;
    };
    // Both modes give the scripts the same answers; the difference is that a guest base queues no
    // action.
    for (const Case& c : {Case{gameAPI::modeOwn, {"hero_enable_to_attack", "hero_enable_to_defense"}},
                          Case{gameAPI::modeGuest, {}}}) {
        loadBase(c.mode);
        EXPECT_EQ(run("local h = StarBaseHelper:getHeroByType(1) return h:isValid(), h:getType(), h:getLevel(), "
                      "StarBaseHelper:getHeroesCount(), StarBaseHelper:getHeroByType(2)"),
                  "true,1,2,2,nil")
            << "the healer was never loaded";
        // Repeating a setting answers true again but sends nothing new: of the five setter calls
        // here, two leave an action in own mode. A defence value of 0 is refused and leaves the
        // hero free to take 70 afterwards.
        EXPECT_EQ(run("local h = StarBaseHelper:getHeroByID(0) return h:isEnabledForAttack(), h:setToAttack(), "
                      "h:setToAttack(), h:isEnabledForAttack(), h:setToDefence(0), h:setToDefence(70), "
                      "h:setToDefence(70), h:isEnabledForDefence()"),
                  "false,true,true,true,false,true,true,true");
        const auto actions = takeActions();
        EXPECT_EQ(actionNames(actions), c.actions) << c.mode;
        // The guest row has no actions, so indexing without this guard would read past the end.
        if (!actions.empty()) EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{2, 70}));
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(StarBaseExportTest, TheHelperWithoutABase) {
    // A base left loaded by an earlier test would make the helper answer for that base, so the
    // test stops here if there is one.
    ASSERT_EQ(gameAPI::profile::getStarBase(), nullptr);
    EXPECT_EQ(run("return StarBaseHelper:getMode(), StarBaseHelper:getReplayType(), StarBaseHelper:getStarBase(), "
                  "StarBaseHelper:getCorporationInfo(), StarBaseHelper:isWarGamesUnlocked(), "
                  "StarBaseHelper:rateIsNeedShowPopup(), StarBaseHelper:isHomeBuild()"),
              "6,6,nil,nil,false,false,true");
    // The sweep calls each function under pcall and raises an error again with the row's name in
    // front, so a failure tells which row broke. What the rows log or assert on the way is
    // captured and dropped; only an error or a wrong count fails the sweep.
    logCapture.start();
    // Every row, called with no arguments; each answers or does nothing.
    EXPECT_EQ(run("local n = 0 for name, f in pairs(StarBaseHelper) do "
                  "if type(f) == 'function' then local ok, e = pcall(f, StarBaseHelper) "
                  "if not ok then error(name .. ': ' .. e) end n = n + 1 end end return n"),
              "213");
    logCapture.take();
    asserts.take();
    // Having no base also means having nothing to send: the whole sweep must leave the batch
    // empty.
    EXPECT_EQ(gameAPI::protocol::getBatch().items_size(), 0);
}

TEST_F(StarBaseExportTest, FinishPricesAndResourcePrices) {
    loadBase(gameAPI::modeOwn);
    struct Case {
        int32_t seconds;
        const char* crystals;
    };
    // Fractions are cut off. The last row fits the line from a day to a week carried on past the
    // week: 1000 + 95200 * 740 / 518400 is about 1135.9, answered as 1135. In the same way 61
    // seconds, just above the price of a minute, still costs 1.
    const Case cases[] = {{0, "0"},      {1, "1"},        {60, "1"},          {61, "1"},
                          {3600, "20"}, {86400, "260"}, {604800, "1000"}, {700000, "1135"}};
    for (const Case& c : cases)
        EXPECT_EQ(run("return StarBaseHelper:getNumCrystalsForFinishProcess(" + std::to_string(c.seconds) + ")"),
                  c.crystals)
            << c.seconds;
    // With this rate 3 antimatter cost 4.5 crystals, answered as 5; unlike the finish price, the
    // fraction is not cut off.
    setDocument(ctResourceCrystals, "<key>antimatter_rate</key><real>1.5</real>");
    EXPECT_EQ(run("return StarBaseHelper:getCrystalCost(2, 3), StarBaseHelper:getCrystalCost(0, 0)"), "5,0");
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(StarBaseExportTest, ShieldsFromTheHelper) {
    StarBase* base = loadBase(gameAPI::modeOwn, 100000);
    // Both durations are compared with the remaining time without conversion, so they are already
    // in the unit of getShieldRemainedTime, whatever the getter's name suggests.
    const int32_t day = gameAPI::Shield::getInfo_shieldDurationDays(gameAPI::Shield::stOneDay);
    const int32_t week = gameAPI::Shield::getInfo_shieldDurationDays(gameAPI::Shield::stWeek);
    // Type 2 is the week shield. Once bought it is refused while it reloads, and the two calls
    // that follow the purchase leave one assert between them.
    EXPECT_EQ(run("return StarBaseHelper:isShieldActive(), StarBaseHelper:purchase(2), StarBaseHelper:canPurchase(2), "
                  "StarBaseHelper:purchase(2)"),
              "false,true,false,false");
    EXPECT_EQ(asserts.take(), Strings{"can"}) << "the week is reloading";
    // The day shield, type 0, is not held back by the week's reload, and its time is added to the
    // running shield instead of replacing it.
    EXPECT_EQ(run("return StarBaseHelper:purchase(0), StarBaseHelper:getShieldRemainedTime()"),
              "true," + std::to_string(week + day));
    EXPECT_EQ(run("return StarBaseHelper:getShieldFullTime(), StarBaseHelper:getShieldReloadTime(2) > 0"),
              std::to_string(week + day) + ",true");
    // Three purchases were tried; the refused one queued nothing.
    EXPECT_EQ(actionNames(takeActions()), (Strings{"shield_purchase", "shield_purchase"}));
    EXPECT_EQ(base->getShield().getRemainedTime(), week + day);
}

TEST_F(StarBaseExportTest, DeveloperGroupsTakeTheHighestIdPlusOne) {
    loadBase(gameAPI::modeDeveloper);
    // The returned numbers are positions, not ids. Three adds give positions 0, 1 and 2 with ids
    // 1, 2 and 3. Removing position 0 drops id 1 and moves the others down, so the next group
    // lands at position 2 again, now with id 4.
    EXPECT_EQ(run("return StarBaseHelper:dev_confAttackAddGroup(), StarBaseHelper:dev_confAttackAddGroup(), "
                  "StarBaseHelper:dev_confAttackAddGroup(), StarBaseHelper:dev_confAttackRemoveGroup(0), "
                  "StarBaseHelper:dev_confAttackAddGroup(), StarBaseHelper:dev_confAttackGetNumGroups()"),
              "0,1,2,true,2,3");
    // Level 0 is refused and level 1 accepted, and only the accepted setup reaches the action
    // list.
    EXPECT_EQ(run("return StarBaseHelper:dev_confUnitsSetup(2, 0, 5, 0), StarBaseHelper:dev_confUnitsSetup(2, 0, 5, 1), "
                  "StarBaseHelper:dev_confUnitsGetCount(2, 0), StarBaseHelper:dev_confUnitsGetLevel(2, 0)"),
              "false,true,5,1");
    const auto actions = takeActions();
    // The four adds queue no action of their own; the new group's id is first sent when units are
    // set for it.
    ASSERT_EQ(actionNames(actions),
              (Strings{"remove_debug_units_group_for_attack", "set_debug_units_count_for_attack"}));
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{1});
    EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{4, 1, 1, 5})) << "the new group's id is 3 + 1";
    gameAPI::profile::releaseStarBase();
    loadBase(gameAPI::modeOwn);
    // Outside developer mode the answer is -1, which cannot be mistaken for a position.
    EXPECT_EQ(run("return StarBaseHelper:dev_confAttackAddGroup()"), "-1");
    EXPECT_EQ(asserts.take(), Strings{"isDeveloper()"});
}

TEST_F(StarBaseExportTest, EditorRowsDoNothingOutsideTheEditor) {
    loadBase(gameAPI::modeOwn);
    const char* rows[] = {"editorRemove(false, 1)", "editorRemoveAll()", "editorResetPositions()", "editorReset()",
                          "editorPublish()",        "editorBuild(false, 1)"};
    for (const char* row : rows) {
        EXPECT_EQ(run(std::string("return StarBaseHelper:") + row), "false") << row;
        EXPECT_EQ(asserts.take(), Strings{"mMode == modeEditor"}) << row;
    }
    // Unlike the rows above, this one still answers with a value that has x and y, so a script can
    // read them outside the editor without an error.
    EXPECT_EQ(run("local p = StarBaseHelper:editorGetPosition(false, 1) return p.x + p.y"), "0");
    asserts.take();
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(StarBaseExportTest, RecordsOfOtherClassesCarryTheirClassTables) {
    ProfileData answer = answerFor(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btStarPort, 41, 1, 40, 40);
    builder::addBuild(answer, Building::btStarPort, 40, 1, 50, 40);
    StarBase* base = load(answer);
    setGlobal("base", base, "StarBase");
    // Comparing metatables shows that a record handed out by the base or the helper finds its
    // methods in its own class table and not in that of the class that returned it.
    EXPECT_EQ(run("return getmetatable(base:getCorporationInfo()) == CorporationInfo, "
                  "getmetatable(base:getPlayerInfoPtr()) == PlayerInfo, "
                  "getmetatable(base:getStarportAtIndex(0)) == StarPort, "
                  "getmetatable(base:getAttackInfoPtr()) == AttackInfo, "
                  "getmetatable(StarBaseHelper:getPlayerLeague()) == PlayerLeague, "
                  "getmetatable(StarBaseHelper:getAttackerLeague()) == PlayerLeague"),
              "true,true,true,true,true,true");
    EXPECT_EQ(run("return StarBaseHelper:getNumMissions(), StarBaseHelper:getMissionNumStars(0)"),
              std::to_string(base->getSinglePlayer().getNumMissions()) + ",-1");
    asserts.take();
    // Two starports make 0 and 1 the valid positions; position 2 answers nil and raises no error.
    EXPECT_EQ(run("return StarBaseHelper:getStarportAtIndex(0) ~= nil, StarBaseHelper:getStarportAtIndex(2), "
                  "StarBaseHelper:getStarportsCount()"),
              "true,nil,2");
    // Two full collections finalize and then free what the chunks above left behind. A script
    // value that wrongly owned its record would delete a part of the base here.
    EXPECT_EQ(run("collectgarbage() collectgarbage() return 1"), "1");
}

TEST_F(StarBaseExportTest, ABattleDrivenFromTheHelper) {
    ProfileData answer = attack_test::attackAnswer();
    auto* mercenary = answer.mutable_attack_mode_data()->add_mercenary_units();
    mercenary->set_type(static_cast<game_logic::units::UnitType>(units::toProto(units::utRider)));
    mercenary->set_count(1);
    mercenary->set_level(1);
    StarBase* base = load(answer);
    takeActions();
    const std::string marine = std::to_string(units::utMarine);
    // The steps have a fixed order. From status 1 goToBattle is refused because it needs the
    // preview; the first startPreview moves to status 2, so the second is refused because it needs
    // the initial status. The asserts below follow that order.
    EXPECT_EQ(run("return StarBaseHelper:getStatus(), StarBaseHelper:goToBattle(), StarBaseHelper:startPreview(), "
                  "StarBaseHelper:startPreview(), StarBaseHelper:getStatus()"),
              "1,false,true,false,2");
    EXPECT_EQ(asserts.take(), (Strings{"mStatus == sPreview", "mStatus == sInited"}));
    EXPECT_EQ(run("return StarBaseHelper:spawnUnit(0, {x = 3, y = 4}), StarBaseHelper:inBattle()"), "-1,false")
        << "no spawn before the battle";
    asserts.take();
    // Sets the status by hand in place of the helper's goToBattle, so that the test can call
    // startBattle itself.
    base->getAttackInfo().setStatus(gameAPI::AttackInfo::sGoingToBattle);
    ASSERT_TRUE(base->getAttackInfo().startBattle());
    takeActions();
    // The mercenary is counted by getNumMercs and not among the unit groups, of which there is
    // one. Group 7 does not exist, so getUnitType asserts and falls back to 10.
    EXPECT_EQ(run("return StarBaseHelper:getNumUnits(), StarBaseHelper:getUnitType(0), StarBaseHelper:getUnitCount(0), "
                  "StarBaseHelper:getNumMercs(), StarBaseHelper:getAllUnitCount(" + marine + "), "
                  "StarBaseHelper:getAddUnitCount(" + marine + "), StarBaseHelper:getUnitType(7)"),
              "1," + marine + ",2,1,2,0,10");
    EXPECT_EQ(asserts.take(), Strings{"(uint)group < groups.size()"});
    // The spawn calls answer with unit ids in order, 0 for the marine and 1 for the mercenary. One
    // call of spawnUnitAll releases one of the two marines, as getUnitNumSpawned shows.
    EXPECT_EQ(run("return StarBaseHelper:spawnUnitAll(" + marine + ", {x = 3, y = 4}), "
                  "StarBaseHelper:spawnMercs(0, {x = 5, y = 6}), StarBaseHelper:getUnitNumSpawned(0), "
                  "StarBaseHelper:isMercenariesSpawned(), StarBaseHelper:getArmyType(1)"),
              "0,1,1,true,2");
    // The first hit kills the marine, so the next one on the same id answers false and the kill
    // count stays 1. The id -5 is refused without an assert, which the empty list at the end
    // confirms.
    EXPECT_EQ(run("return StarBaseHelper:hitUnit(0, 100), StarBaseHelper:hitUnit(0, 10), "
                  "StarBaseHelper:getAllUnitNumKilled(" + marine + "), StarBaseHelper:hitUnit(-5, 10)"),
              "true,false,1,false");
    const auto actions = takeActions();
    // Two units were spawned, but only one action carries this name.
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [](const SentAction& a) { return a.name == "unit_spawn"; }),
              1);
    EXPECT_EQ(asserts.take(), Strings{});
}

}  // namespace
}  // namespace base_script_test
