// The star port's, the technology centre's and the research buildings' rows from scripts: coalesced production,
// one producing port at a time, the developer's unit count, a technology group's time and instant research at
// the highest level.

#include <string>
#include <vector>

#include "sources/gameAPI/logic/processes/ProductionTechProcess.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"
#include "tests/sources/gameAPI/logic/army_rig.h"
#include "tests/sources/tools/lua_support/game_script_rig.h"

namespace {

using namespace star_base_test;
using Texts = std::vector<std::string>;

// Puts the army rig's buildings within reach of both sides: scripts call them through the globals
// "port", "academy" and "centre", while C++ reads the same objects from the returned base. A test
// usually calls loadArmy() first, acts through eval() or run(), then compares the answer, the
// actions taken from the channel and the recorded assertions. Taking actions or assertions also
// empties them, so each take covers what happened since the last one.
class ProductionBuildingsTest : public GameScriptRig<ArmyTest> {
protected:
    // T picks both the cast and the metatable, so scripts find the methods of the concrete class
    // and not just those of Building. The static_cast is unchecked: the building passed in must
    // really be a T.
    template <class T>
    static void setGlobal(const char* name, Building* building) {
        luaPushObject(L(), static_cast<T*>(building), LuaClassTraits<T>::info.metatable);
        lua_setglobal(L(), name);
    }
    // The army base in the given mode, its port as "port", its academy as "academy", its centre as "centre".
    StarBase* loadArmy(int32_t mode = gameAPI::modeOwn, ProfileData answer = armyBase()) {
        // The profile's mode enum is one higher than the game's, so modeOwn, which is 0, is sent
        // as 1. The mode has to be set before load() reads the answer.
        answer.set_mode(static_cast<game_logic::profile_data::ModeType>(mode + 1));
        StarBase* base = load(answer);
        // Drops what loading itself put in the action channel, so that a test sees only the
        // actions it caused.
        takeActions();
        // The handles refer to objects of this base, so a later loadArmy() has to bind the names
        // again, as it does here.
        setGlobal<gameAPI::StarPort>("port", base->getBuildingByUID(kPortUID));
        setGlobal<gameAPI::Academy>("academy", base->getBuildingByUID(kAcademyUID));
        setGlobal<gameAPI::TechCenter>("centre", base->getBuildingByUID(kTechCenterUID));
        return base;
    }
};

TEST_F(ProductionBuildingsTest, TwoAddsOfOneTypeSendOneActionOfBoth) {
    StarBase* base = loadArmy();
    const int32_t before = energy(base);
    EXPECT_EQ(eval("port:addUnitToProduction(units.utMarine, 2)"), "true");
    EXPECT_EQ(eval("port:addUnitToProduction(units.utMarine, 3)"), "true");
    // The second add joins the group of the first: 2 + 3 gives one group of 5.
    EXPECT_EQ(eval("port:getProductionNumUnitGroups() .. ' ' .. port:getProductionUnitCount(0)"), "1 5");
    // A count of zero breaks the condition that the next line expects to see recorded, and the
    // queue keeps its 5 marines.
    EXPECT_EQ(eval("port:addUnitToProduction(units.utMarine, 0)"), "false");
    EXPECT_EQ(asserts.take(), Texts{"unitType < numUnitTypes && count > 0"});
    EXPECT_EQ(gameAPI::protocol::getBatch().items_size(), 0) << "the add waits for more of its kind";
    // The research start is an action of another kind, which pushes the waiting add out first.
    // That is why the batch was still empty above and why the add comes before the research below.
    EXPECT_EQ(eval("academy:startUnitUpgrade(units.utGrenadier)"), "true");
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), (Texts{"star_port_production_add_unit", "unit_research_start"}));
    // The arguments are the port's UID, the unit type plus one and the count: utMarine is 0, so it
    // travels as 1, followed by the merged 5.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{static_cast<int32_t>(kPortUID), 1, 5}));
    EXPECT_LT(energy(base), before);
}

TEST_F(ProductionBuildingsTest, OneStarPortProducesAtATime) {
    // Runs up to and including the highest level, so a marine takes 4 seconds whatever its level.
    // The texts are changed before the base is loaded.
    for (int32_t level = 0; level <= units::getInfo_unitMaxLevel(units::utMarine); ++level)
        setLevelText(ctUnits, "space_marine", level, "prod_time", "4s");
    ProfileData answer = armyBase();
    builder::addBuild(answer, Building::btStarPort, kSecondPortUID, 4, 26, 34);
    StarBase* base = loadArmy(gameAPI::modeOwn, answer);
    setGlobal<gameAPI::StarPort>("second", base->getBuildingByUID(kSecondPortUID));
    ASSERT_TRUE(run("port:addUnitToProduction(units.utMarine, 2) second:addUnitToProduction(units.utMarine, 2)"));
    // Four marines at 4 seconds each, one after another, make 16 seconds of work, so 40 rounds
    // leave ample room. The bound also ends the loop if production stalls, and the stored counts
    // below then fail.
    for (int32_t second = 0; second < 40 && eval("port:hasProduction() or second:hasProduction()") == "true";
         ++second) {
        base->step(1, 1);
        // Checked after each step and not just at the end, because two ports working at once would
        // still finish with the right counts.
        EXPECT_EQ(eval("port:isProductionInProgress() and second:isProductionInProgress()"), "false") << second;
    }
    // getStoredUnitCount() takes a position in the store and not a unit type, hence the lookup by
    // type first.
    EXPECT_EQ(eval("port:getStoredUnitCount(port:getStoredUnitIndex(units.utMarine)) .. ' ' .. "
                   "second:getStoredUnitCount(second:getStoredUnitIndex(units.utMarine))"),
              "2 2");
}

TEST_F(ProductionBuildingsTest, TheDevelopersUnitCountIsSentOnlyForWhatWasDone) {
    // The row asking for 100000 leaves `sent` empty although an action is expected: the count that
    // fits is known only after the call, so the loop handles that row separately.
    struct Row {
        int32_t mode;
        const char* call;
        const char* answer;
        std::vector<int32_t> sent;  // objUID, unit type + 1, count; empty: no action
        Texts asserted;
    };
    const int32_t port = static_cast<int32_t>(kPortUID);
    const Row rows[] = {
        {gameAPI::modeDeveloper, "port:dev_setUnits(units.utMarine, 4)", "true", {port, 1, 4}, {}},
        {gameAPI::modeDeveloper, "port:dev_setUnits(units.utMarine, 100000)", "true", {}, {}},
        {gameAPI::modeDeveloper, "port:dev_setUnits(units.utMarine, 0)", "true", {port, 1, 0}, {}},
        {gameAPI::modeOwn, "port:dev_setUnits(units.utMarine, 4)", "false", {}, {
             "getStarBase()->isDeveloper() && unitType < units::numUnitTypes && count >= 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // Each row loads its own base, because the mode differs and a store filled by one row
        // would change the answer of the next.
        StarBase* base = loadArmy(row.mode);
        auto* starPort = static_cast<gameAPI::StarPort*>(base->getBuildingByUID(kPortUID));
        // The ship is built so that the port has room. Without capacity the oversized request
        // could not store a single marine.
        ASSERT_TRUE(starPort->buildShip());
        ASSERT_GT(starPort->getTotalCapacity(), 0);
        EXPECT_EQ(eval(row.call), row.answer);
        const auto actions = takeActions();
        if (std::string(row.call).find("100000") != std::string::npos) {
            // As many as fit: the store is full and the server hears the count it holds.
            ASSERT_EQ(actionNames(actions), Texts{"set_units_count"});
            // The expected count is read back from the port, which ties the sent action to what is
            // really stored and not to the 100000 asked for.
            const int32_t held = starPort->getStoredUnitCount(starPort->getStoredUnitIndex(units::utMarine));
            EXPECT_GT(held, 0);
            EXPECT_LE(starPort->getTotalFreeSpace(), 0 + units::getUnitPlacesCount(units::utMarine, 1));
            EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{port, 1, held}));
        } else if (row.sent.empty()) {
            // Reached by the row in the player's own mode, where the developer call is refused and
            // must leave no trace in the channel.
            EXPECT_TRUE(actions.empty());
        } else {
            ASSERT_EQ(actionNames(actions), Texts{"set_units_count"});
            EXPECT_EQ(intArgs(actions[0]), row.sent);
        }
        EXPECT_EQ(asserts.take(), row.asserted);
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(ProductionBuildingsTest, AFullStoreRefusesTheDeveloperAndSendsNothing) {
    StarBase* base = loadArmy(gameAPI::modeDeveloper);
    auto* starPort = static_cast<gameAPI::StarPort*>(base->getBuildingByUID(kPortUID));
    ASSERT_TRUE(starPort->buildShip());
    ASSERT_EQ(eval("port:dev_setUnits(units.utMarine, 100000)"), "true");
    // Filling the store sent an action of its own. It has to be taken here, or the check for an
    // empty channel below would fail.
    takeActions();
    const int32_t held = starPort->getStoredUnitCount(starPort->getStoredUnitIndex(units::utMarine));
    // Asks for more than is held; with 20 marines, say, this would be 70. The earlier request for
    // 100000 answered true because part of it fitted, while here no marine can be added, so the
    // answer is false.
    EXPECT_EQ(eval("port:dev_setUnits(units.utMarine, " + std::to_string(held + 50) + ")"), "false")
        << "nothing more fits";
    EXPECT_TRUE(takeActions().empty()) << "the refused change is not sent";
    EXPECT_EQ(starPort->getStoredUnitCount(starPort->getStoredUnitIndex(units::utMarine)), held);
}

TEST_F(ProductionBuildingsTest, ATechnologyGroupsTimeCountsEveryQueuedCharge) {
    // All levels get 60 seconds, so the expected times do not depend on the level of the
    // technology in the sample base.
    for (int32_t level = 0; level <= techs::getTechMaxLevel(techs::ttFury); ++level)
        setLevelText(ctTechnologies, techs::getTechName(techs::ttFury), level, "prod_time", "60s");
    // The level-3 centre produces at the plain rate.
    plist::Elem centreLevel = plist::Elem(config::get(ctTechFacility)).getElem("tech_facility").getElemByIndex(3);
    // The old value is removed first so that the level is left with a single "speed" entry, the
    // plain rate of 1.
    centreLevel.removeElem("speed");
    centreLevel.addFloat("speed", 1.0f);
    StarBase* base = loadArmy();
    ASSERT_EQ(eval("centre:addTechToProduction(techs.ttFury, 3)"), "true");
    auto* centre = static_cast<gameAPI::TechCenter*>(base->getBuildingByUID(kTechCenterUID));
    // Moves only the centre's production process on by 20 seconds, without stepping the rest of
    // the base.
    ASSERT_TRUE(base->updateProcess(centre->getProductionProcess(), 20));
    EXPECT_EQ(eval("centre:getProductionTechGroupRemainedTime(0)"), "219");
    // Three charges of 60 seconds less the 20 elapsed leave 160. The current charge is 20 of 60
    // seconds done, which is 33 percent with the fraction cut off.
    EXPECT_EQ(eval("centre:getProductionRemainedTime() .. ' ' .. centre:getProductionCurrentTechPercent()"),
              "160 33");
    EXPECT_EQ(eval("centre:getProductionTechType(0) .. ' ' .. centre:getProductionTechCountMax(0)"), "3 3");
}

TEST_F(ProductionBuildingsTest, QueuesWithoutGroupsAndBadIndicesAnswerTheirNeutralValues) {
    loadArmy();
    // The cases share one base and run in order, each finding the queue as the previous ones left
    // it, so they cannot be reordered freely. An empty `setup` means that the case adds nothing of
    // its own.
    struct Case {
        const char* setup;
        const char* call;
        const char* answer;
        Texts asserted;  // empty: not looked at (no queue yet)
    };
    // Compared literally with the recorded assertion, so rewording the condition in the game code
    // means changing it here too.
    const std::string badIndex = "index >= 0 && index < mProductionQueue.size()";
    // The neutral unit type is 10, the value of units.numUnitTypes, because 0 already means a
    // marine; counts, times and percentages answer 0. Index 1 is just past the only group and -1
    // just before it. Once a queue has been used and emptied, asking for its percentage also
    // records an assertion.
    const Case cases[] = {
        {"", "port:getProductionCurrentUnitPercent()", "0", {}},
        {"", "centre:getProductionCurrentTechPercent()", "0", {}},
        {"", "centre:getProductionTechGroupRemainedTime(0)", "0", {}},
        {"port:addUnitToProduction(units.utMarine, 2)", "port:getProductionUnitType(1)", "10", {badIndex}},
        {"", "port:getProductionUnitCount(-1)", "0", {badIndex}},
        {"", "port:getProductionUnitType(0) .. ' ' .. port:getProductionUnitCount(0)", "0 2", {}},
        {"port:removeUnitFromProduction(units.utMarine, 2)", "port:getProductionNumUnitGroups()", "0", {}},
        {"", "port:getProductionCurrentUnitPercent()", "0", {"!mProductionQueue.empty()"}},
        {"centre:addTechToProduction(techs.ttFury, 1)", "centre:removeTechFromProduction(techs.ttFury, 1)", "true",
         {}},
        {"", "centre:getProductionCurrentTechPercent()", "0", {"!mProductionQueue.empty()"}},
    };
    for (const Case& c : cases) {
        // The check is needed because an empty setup would become "return tostring()", which
        // raises an error and fails the test. The setup's own answer is not looked at.
        if (*c.setup) eval(c.setup);
        // Clears whatever the setup asserted, so that the list taken below belongs to the call
        // alone.
        asserts.take();
        EXPECT_EQ(eval(c.call), c.answer) << c.call;
        const Texts asserted = asserts.take();
        if (!c.asserted.empty()) {
            EXPECT_EQ(asserted, c.asserted) << c.call;
        }
    }
}

TEST_F(ProductionBuildingsTest, InstantResearchAtTheHighestLevelIsRefusedBeforePaying) {
    const int32_t top = units::getInfo_unitMaxLevel(units::utMarine);
    StarBase* base = loadArmy();
    auto* academy = static_cast<gameAPI::Academy*>(base->getBuildingByUID(kAcademyUID));
    // Puts the marine at the top level directly, without research, so no payment or action comes
    // from the preparation.
    ASSERT_TRUE(academy->setUnitLevel(units::utMarine, top));
    // Both balances are read after the preparation and before the call, so any difference
    // afterwards would come from the refused research.
    const int32_t crystals = base->getCrystals();
    const int32_t energyBefore = energy(base);
    EXPECT_EQ(eval("academy:upgradeUnitInstantly(units.utMarine)"), "false");
    EXPECT_EQ(eval("academy:getUnitLevel(units.utMarine)"), std::to_string(top));
    EXPECT_EQ(base->getCrystals(), crystals);
    EXPECT_EQ(energy(base), energyBefore);
    EXPECT_TRUE(takeActions().empty());
    // What the refusal asserts is not part of this test and is dropped.
    asserts.take();
}

}  // namespace
