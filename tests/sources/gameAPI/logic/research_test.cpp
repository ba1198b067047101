// Research of unit and technology levels: start with the drone bonus, cancel refunds, finishing for crystals,
// the instant research and its refusal at the highest level.

#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/processes/UpgradeTechProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeUnitProcess.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/processes.pb.h"
#include "sources/gameAPI/protocol/proto/technology.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {
namespace {

using Strings = std::vector<std::string>;

// One research building driven through the same steps for units and technologies.
struct Researcher {
    const char* name;
    // Identifies the building within the base. It is unsigned here, while getBuildingByUID takes a
    // signed id, hence the casts further down.
    uint32_t uid;
    // The game's own index of the unit or technology. Script calls report this number, while
    // queued actions and profile records use protoType, so the two must not be swapped.
    int32_t type;
    // Config document, entry name and resource of the research of the type.
    ConfigType config;
    const char* entry;
    gameAPI::resources::ResourceType resource;
    const char* startAction;
    const char* finishAction;
    const char* instantAction;
    // The number of the same unit or technology in the protocol. It is expected in the action
    // arguments and is cast to the protobuf enums when a record is written by hand.
    int32_t protoType;
};

// Every looping test runs once per row, with r.name as the label in failure messages. The rows pay
// in different resources, energy and titan, so a mix-up of the two shows in held().
const Researcher kResearchers[] = {
    {"unit", kAcademyUID, units::utGrenadier, ctUnits, "grenadier", gameAPI::resources::rtEnergy,
     "unit_research_start", "unit_research_finish_now", "unit_research_instantly", 2},
    {"technology", kTechCenterUID, techs::ttFury, ctTechnologies, "fury", gameAPI::resources::rtTitan,
     "technology_research_start", "technology_research_finish_now", "technology_research_instantly", 4},
};

class ResearchTest : public ArmyTest {
protected:
    // Uniform calls over the two kinds of research building.
    struct Ops {
        // Borrowed, not owned: the pointer is dead after releaseStarBase(), so each round of a
        // loop builds a new Ops from the base it has just loaded.
        StarBase* base;
        const Researcher& r;
        // Meant for the unit row only, as centre() is for the technology row. The methods below
        // choose between them through unit(), and a test that calls either directly has to do the
        // same.
        gameAPI::Academy* academy() const { return building<gameAPI::Academy>(base, r.uid); }
        gameAPI::TechCenter* centre() const { return building<gameAPI::TechCenter>(base, r.uid); }
        // The config document decides the kind of building, so a new row needs the right config
        // for the other calls to reach the right class.
        bool unit() const { return r.config == ctUnits; }
        int32_t level() const { return unit() ? academy()->getUnitLevel(r.type) : centre()->getTechLevel(r.type); }
        bool setLevel(int32_t l) const { return unit() ? academy()->setUnitLevel(r.type, l) : centre()->setTechLevel(r.type, l); }
        bool start() const { return unit() ? academy()->startUnitUpgrade(r.type) : centre()->startTechUpgrade(r.type); }
        bool cancel() const { return unit() ? academy()->cancelUnitUpgrade() : centre()->cancelTechUpgrade(); }
        bool finish() const { return unit() ? academy()->finishUnitUpgrade() : centre()->finishTechUpgrade(); }
        int32_t finishPrice() const {
            return unit() ? academy()->getNumCrystalsForFinishUnitUpgrade() : centre()->getNumCrystalsForFinishTechUpgrade();
        }
        bool instantly() const { return unit() ? academy()->upgradeUnitInstantly(r.type) : centre()->upgradeTechInstantly(r.type); }
        int32_t instantPrice() const {
            return unit() ? academy()->getNumCrystalsForUpgradeUnitInstantly(r.type)
                          : centre()->getNumCrystalsForUpgradeTechInstantly(r.type);
        }
        bool hasDrone() const { return base->getBuildingByUID(static_cast<int32_t>(r.uid))->hasDrone(); }
        int32_t held() const { return base->getResource(r.resource); }
    };

    // Sets the research cost and time of a level.
    static void price(const Researcher& r, int32_t level, int32_t cost, const char* time) {
        setLevelValue(r.config, r.entry, level, "research_cost", cost);
        setLevelText(r.config, r.entry, level, "research_time", time);
        setLevelText(r.config, r.entry, level, "research_cost_resource", gameAPI::resources::getTypeName(r.resource));
        setLevelValue(r.config, r.entry, level, "researcher_level", 0);
    }
};

TEST_F(ResearchTest, StartTakesADroneAndPaysWithTheDroneBonusCancelRefundsHalf) {
    for (const Researcher& r : kResearchers) {
        ScriptHandler scripts;
        // Arguments are the number of drones, the cost bonus and the time bonus in percent. The
        // count matches the two drones of armyBase(2) below, so this is the bonus that applies.
        setDroneResearchBonus(2, 10, 20);
        price(r, 1, 1000, "1h");
        StarBase* base = load(armyBase(2));
        // The listener is attached after loading, so what the scripts hear comes from the research
        // and not from the load.
        base->setListener(scripts.makeListener());
        const Ops ops{base, r};
        ASSERT_EQ(ops.level(), 1) << r.name;
        // Empties the action queue, so the count of two further down covers just the start and the
        // cancel.
        takeActions();
        const int32_t before = ops.held();
        EXPECT_TRUE(ops.start()) << r.name;
        // 1000 less 10 % is 900, taken at once when the research starts and not when it ends.
        EXPECT_EQ(ops.held(), before - 900) << "1000 less the drones' 10 %";
        EXPECT_TRUE(ops.hasDrone());
        EXPECT_FALSE(ops.start()) << "one research at a time";
        // The refused second start raises one assertion, whose text is the failed condition. As
        // the list must hold nothing else, this also shows that the load and the first start
        // raised none.
        EXPECT_EQ(asserts.take(), (Texts{ops.unit() ? "!mUpgradeUnitProcess" : "!mUpgradeTechProcess"}));
        // Read before any step, so no time has passed: 3600 s less 20 % is 2880 s. That value is
        // exact in a float, which is why plain equality works.
        const float remained = ops.unit() ? ops.academy()->getUnitUpgradeRemainedTime()
                                          : ops.centre()->getTechUpgradeRemainedTime();
        EXPECT_EQ(remained, 2880.0f) << "an hour less the drones' 20 %";
        const Strings heard = scripts.take();
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), std::string(ops.unit() ? "onUnitUpgradeStarted " : "onTechUpgradeStarted ") +
                                    std::to_string(r.uid) + " " + std::to_string(r.type));

        EXPECT_TRUE(ops.cancel());
        // The refund is half of the 900 really paid, 450, and not half of the listed 1000. The
        // player ends 450 short of the starting amount.
        EXPECT_EQ(ops.held(), before - 900 + 450) << "half of the price at the current level";
        EXPECT_EQ(ops.level(), 1);
        EXPECT_FALSE(ops.hasDrone());
        const auto actions = takeActions();
        // One action for the start and one for the cancel, in that order. The refused second start
        // must queue nothing, or there would be three.
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_EQ(actions[0].name, r.startAction);
        EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{r.protoType}));
        // The next round loads its own base, so base and ops must not be used after this call.
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(ResearchTest, FinishingForCrystalsRaisesTheLevelWithExperienceForTheWholeTime) {
    for (const Researcher& r : kResearchers) {
        // Zero bonuses keep the listed time: 1h 40m is 6000 s.
        setDroneResearchBonus(1, 0, 0);
        price(r, 1, 1000, "1h 40m");
        StarBase* base = load(armyBase(1));
        const Ops ops{base, r};
        ASSERT_TRUE(ops.start()) << r.name;
        // Lets 1000 of the 6000 seconds pass, so the remaining time and the whole time differ and
        // the checks below can tell them apart.
        base->step(1000, 1);
        base->getPlayerInfo().setCrystals(100000);
        // From here on this local hides the static price() helper. The call at the top of the loop
        // still reaches the helper, because the local is not yet in scope there.
        const int32_t price = ops.finishPrice();
        // The crystals pay for the remaining 6000 - 1000 = 5000 seconds only.
        EXPECT_EQ(price, gameAPI::resources::getNumCrystalsForTime(5000));
        const int32_t crystals = base->getCrystals();
        const int32_t exp = base->getExp();
        // Drops the start action, so the single action expected later is the finish.
        takeActions();
        EXPECT_TRUE(ops.finish());
        EXPECT_EQ(ops.level(), 2);
        EXPECT_EQ(base->getCrystals(), crystals - price);
        // The root of 6000 is 77.46, cut to 77. The remaining 5000 seconds would give 70, so this
        // catches experience counted from the wrong time.
        EXPECT_EQ(base->getExp(), exp + 77) << "square root of the whole 6000 seconds";
        EXPECT_FALSE(ops.hasDrone());
        const auto actions = takeActions();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].name, r.finishAction);
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(ResearchTest, InstantResearchPaysTheMissingHalfInCrystalsAndRefusesAtTheTop) {
    for (const Researcher& r : kResearchers) {
        ScriptHandler scripts;
        setDroneResearchBonus(2, 0, 0);
        // The price is four times kStored and the base holds twice kStored, so exactly half is
        // missing.
        price(r, 1, 2 * kStored * 2, "1h");
        StarBase* base = load(armyBase(2));
        const Ops ops{base, r};
        const int32_t held = ops.held();
        ASSERT_EQ(held, 2 * kStored) << "half of the price at hand";
        // Two parts: crystals for the full hour, and crystals for the missing resource. What is
        // missing equals what is held, 4 - 2 = 2 times kStored, so held can stand for it in the
        // second part.
        const int32_t expected = gameAPI::resources::getNumCrystalsForTime(3600) +
                                 gameAPI::resources::getCrystalCost(r.resource, held);
        // Five crystals above the price: the balance of 5 afterwards proves that exactly the
        // quoted price was taken.
        base->getPlayerInfo().setCrystals(expected + 5);
        EXPECT_EQ(ops.instantPrice(), expected) << r.name;
        takeActions();
        EXPECT_TRUE(ops.instantly());
        EXPECT_EQ(ops.held(), 0);
        EXPECT_EQ(base->getCrystals(), 5);
        EXPECT_EQ(ops.level(), 2);
        const auto actions = takeActions();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].name, r.instantAction);
        // The action carries the crystal price as its second argument, and it must equal the one
        // quoted before the purchase.
        EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{r.protoType, expected}));

        // With none of the resource held, all of it (nothing) is still spent, and the scripts hear of it.
        base->setListener(scripts.makeListener());
        ASSERT_EQ(ops.held(), 0);
        // This purchase goes from level 2 to 3. price() changed level 1 only, so the cost comes
        // from the document as it stands, and the balance is set high to cover it.
        base->getPlayerInfo().setCrystals(100000);
        EXPECT_TRUE(ops.instantly());
        const Strings heard = scripts.take();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), "onChangeResourcesCount") << "the spending of H = 0 comes first";
        // Removes the action of the second purchase, so the empty queue checked below speaks for
        // the refusal alone.
        takeActions();

        // At the highest level nothing is bought and nothing is spent.
        const int32_t top = ops.unit() ? units::getInfo_unitMaxLevel(r.type) : techs::getTechMaxLevel(r.type);
        // Jumps straight to the highest level without research. The crystals are reset afterwards
        // because the second purchase took an amount this test does not compute.
        ASSERT_TRUE(ops.setLevel(top));
        base->getPlayerInfo().setCrystals(100000);
        const int32_t resourceBefore = ops.held();
        EXPECT_FALSE(ops.instantly());
        EXPECT_EQ(base->getCrystals(), 100000);
        EXPECT_EQ(ops.held(), resourceBefore);
        EXPECT_EQ(ops.level(), top);
        EXPECT_TRUE(takeActions().empty());
        // Discards any assertion of the refusal without checking it, so none is carried into the
        // next round.
        asserts.take();
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(ResearchTest, WithoutAFreeDroneNothingStarts) {
    for (const Researcher& r : kResearchers) {
        price(r, 1, 10, "1m");
        // The argument is the number of drones. With none, the start must fail and leave the
        // resource untouched, even for a price of 10.
        StarBase* base = load(armyBase(0));
        const Ops ops{base, r};
        const int32_t held = ops.held();
        EXPECT_FALSE(ops.start()) << r.name;
        EXPECT_EQ(ops.held(), held);
        // The condition joins a range check and the permission to start. The type is valid in both
        // rows, so it is the second half, can, that fails here.
        EXPECT_EQ(asserts.take(), (Texts{ops.unit() ? "unitType < numUnitTypes && can" : "techType < numTechTypes && can"}));
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(ResearchTest, ALoadedResearchRunsOnWithItsRecordedDrone) {
    for (const Researcher& r : kResearchers) {
        ProfileData answer = armyBase(2);
        auto* build = builder::findBuild(answer, r.uid);
        // Both branches point this at the process data inside their own record, so the times and
        // the drone are filled in once below. It must be set before load() reads the answer.
        game_logic::processes::ProcessData* data = nullptr;
        if (r.config == ctUnits) {
            auto* record = build->mutable_research_unit_process();
            record->set_unit_type(game_logic::units::UnitType(r.protoType));
            data = record->mutable_process_data();
            auto* levels = build->add_unit_levels();
            levels->set_group(game_logic::units::UnitGroup(1));
            levels->set_type(game_logic::units::UnitType(r.protoType));
            // The stored level is the one already reached. The running research therefore aims at
            // 3, which the end of the test checks.
            levels->set_level(2);
        } else {
            auto* record = build->mutable_research_technology_process();
            record->set_technology_type(game_logic::technology::TechnologyType(r.protoType));
            data = record->mutable_process_data();
            auto* levels = build->add_technology_levels();
            levels->set_group(game_logic::technology::TechnologyGroup(1));
            levels->set_type(game_logic::technology::TechnologyType(r.protoType));
            levels->set_level(2);
        }
        // 10 of 100 seconds have passed, so the step of 90 below ends the research exactly.
        data->set_passed_time(10);
        data->set_total_time(100);
        data->set_value_4(0);
        data->set_drone_id(11);
        StarBase* base = load(answer);
        const Ops ops{base, r};
        Building* researcher = base->getBuildingByUID(static_cast<int32_t>(r.uid));
        EXPECT_EQ(ops.level(), 2) << r.name << ": the record's level";
        EXPECT_EQ(researcher->droneUID(), 11);
        EXPECT_TRUE(researcher->hasDrone());
        // The second start is tried only if a drone is free, and then it must be refused. With no
        // free drone the expression is false at once and the line passes without calling start().
        EXPECT_FALSE(base->getDrones().hasFreeDrones(false) && ops.start()) << "one research at a time";
        asserts.take();
        base->step(90, 1);
        EXPECT_EQ(ops.level(), 3) << "the research reached its target";
        EXPECT_FALSE(researcher->hasDrone());
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(ResearchTest, UnitLevelsWithoutAResearchBuilding) {
    // The lookups here are static and take the base, so they can be asked when no building object
    // exists. Marines then count as level 1, and the other units as level 0.
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    StarBase* base = load(answer);
    for (int32_t type = 0; type < units::numUnitTypes; ++type)
        EXPECT_EQ(gameAPI::BaseUnitResearch::getUnitCurrentLevel(type, base), type == units::utMarine ? 1 : 0) << type;
    EXPECT_EQ(gameAPI::TechCenter::getBaseTechLevel(techs::ttFury, base), 0);
}

// A units document that names one building as every unit's researcher: the building keeps its first eight.
TEST_F(ResearchTest, AResearcherOfMoreUnitTypesThanItHoldsKeepsTheFirstEight) {
    for (int32_t type = 0; type < units::numUnitTypes; ++type)
        setLevelText(ctUnits, units::getUnitName(type), 0, "researcher", "academy");
    reinstallDocument(ctUnits);
    StarBase* base = load(armyBase());
    ASSERT_NE(base, nullptr);
    // Overflow is reported by an assertion, yet the load goes on and the building is usable with
    // the types it kept.
    EXPECT_EQ(asserts.take(), Strings{"mUnits.canAdd()"});
    auto* academy = building<gameAPI::Academy>(base, kAcademyUID);
    ASSERT_NE(academy, nullptr);
    // Types count from 0, so 7 is the eighth and last one kept, and 8 is the first one dropped.
    EXPECT_TRUE(academy->setUnitLevel(7, 1));
    EXPECT_FALSE(academy->setUnitLevel(8, 1));
    asserts.take();
}

}  // namespace
}  // namespace star_base_test
