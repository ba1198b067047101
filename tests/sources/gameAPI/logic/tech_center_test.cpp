// The tech centre: level table, the store and its signed free space, technology production with merged groups
// and carried-over time, finishing, speeding up and the group time the scripts read.

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/processes/ProductionTechProcess.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {
namespace {

using gameAPI::TechCenter;
using Strings = std::vector<std::string>;

// Fixture for the tech centre on the army rig. It sets the centre's production speed to 1, so the
// seconds written into the technology table are the seconds that production takes. Tests then
// queue technologies, push the production process forward by hand through the base, and compare
// the store, the queue, the titan spent and the actions sent.
class TechCenterTest : public ArmyTest {
protected:
    // The level-3 centre produces at the plain rate.
    void SetUp() override {
        // Runs first, so the rig's own setup cannot undo the speed set below.
        ArmyTest::SetUp();
        plist::Elem level = plist::Elem(config::get(ctTechFacility)).getElem("tech_facility").getElemByIndex(3);
        // The old key is removed before the new one is added, so the level keeps a single speed
        // entry.
        level.removeElem("speed");
        level.addFloat("speed", 1.0f);
    }

    // Every level of the type takes `seconds` to produce.
    static void productionTime(int32_t techType, const char* seconds) {
        // The bound is inclusive, because the highest level is itself a row of the table. Tests
        // call this before loading the base.
        for (int32_t level = 0; level <= techs::getTechMaxLevel(techType); ++level)
            setLevelText(ctTechnologies, techs::getTechName(techType), level, "prod_time", seconds);
    }
    static int32_t storedCount(const TechCenter* centre, int32_t techType) {
        // A negative index means the technology has no record in the store. Reading it as 0 lets
        // tests compare counts before the first charge is made.
        const int32_t index = centre->getStoredTechIndex(techType);
        return index < 0 ? 0 : centre->getStoredTechCount(index);
    }
};

TEST_F(TechCenterTest, ProductionCarriesTimeOverAndMergesGroups) {
    ScriptHandler scripts;
    productionTime(techs::ttAirStrike, "30s");
    StarBase* base = load(armyBase());
    base->setListener(scripts.makeListener());
    auto* centre = building<TechCenter>(base, kTechCenterUID);
    ASSERT_EQ(centre->getTechLevel(techs::ttAirStrike), 1);
    takeActions();
    const int32_t before = titan(base);
    // Priced at level 1, the level asserted above; five charges are paid for in full when they are
    // queued.
    const int32_t cost = techs::getTechResourceCount(techs::ttAirStrike, 1);
    EXPECT_TRUE(centre->addTechToProduction(techs::ttAirStrike, 3));
    EXPECT_TRUE(centre->addTechToProduction(techs::ttAirStrike, 2));
    EXPECT_EQ(titan(base), before - 5 * cost);
    EXPECT_EQ(centre->getProductionNumTechGroups(), 1) << "merged into one group";
    EXPECT_EQ(centre->getProductionTechCountMax(0), 5);
    const auto actions = takeActions();
    // Two adds of the same type become one group in the queue, but still travel as two actions.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].name, "technology_production_add");
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 3}));
    // Drops the calls made by the adds, so the list below begins with the start of production.
    scripts.take();

    // At 30 seconds a charge, 100 seconds finish three in 90 and leave 10 for the fourth. One long
    // update must therefore complete several charges, not just one.
    EXPECT_TRUE(base->updateProcess(centre->getProductionProcess(), 100));
    EXPECT_EQ(storedCount(centre, techs::ttAirStrike), 3);
    EXPECT_EQ(centre->getProductionTechCount(0), 2);
    EXPECT_EQ(centre->getProductionTechCountMax(0), 5) << "production does not lower the maximum";
    EXPECT_EQ(centre->getProductionCurrentTechRemainedTime(), 20) << "10 seconds passed on the fourth";
    // The start is reported once and each finished charge separately. There is no finish call,
    // since two charges are still queued.
    EXPECT_EQ(scripts.take(), (Strings{"onProductionTechsStart 44", "onProductionTechsCompete 44",
                                       "onProductionTechsCompete 44", "onProductionTechsCompete 44"}));
}

TEST_F(TechCenterTest, TheGroupTimeCountsTheCurrentChargeAndEveryQueuedOne) {
    productionTime(techs::ttFury, "60s");
    StarBase* base = load(armyBase());
    auto* centre = building<TechCenter>(base, kTechCenterUID);
    ASSERT_TRUE(centre->addTechToProduction(techs::ttFury, 3));
    EXPECT_TRUE(base->updateProcess(centre->getProductionProcess(), 20));
    // 40 seconds are left on the current charge, and the group's count of 3 still includes that
    // charge, so 180 are added before 1 is taken off.
    EXPECT_EQ(centre->getProductionTechGroupRemainedTime(0), 219) << "40 + 3 x 60 - 1";
    // The queue's own time counts the current charge once: 40 + 2 x 60 = 160. The two getters
    // answer different questions and are not interchangeable.
    EXPECT_EQ(centre->getProductionRemainedTime(), 160.0f);
    // 20 of 60 seconds is 33.3 percent, cut to a whole number.
    EXPECT_EQ(centre->getProductionCurrentTechPercent(), 33);
    // There is one group, so index 1 is out of range: the answer is -1 together with the assert.
    EXPECT_EQ(centre->getProductionTechGroupRemainedTime(1), -1);
    EXPECT_EQ(asserts.take(), (Texts{"index >= 0 && index < mProductionQueue.size()"}));
}

TEST_F(TechCenterTest, TheStoreMayRunOverItsCapacity) {
    StarBase* base = load(armyBase());
    auto* centre = building<TechCenter>(base, kTechCenterUID);
    setLevelValue(ctTechnologies, "teleport", 1, "places_count", 3);
    setLevelValue(ctTechnologies, "earthquake", 1, "places_count", 3);
    // Two technologies of 3 places each cannot both fit into 5, which is what drives the store
    // over its limit below.
    setLevelValue(ctTechFacility, "tech_facility", 3, "capacity", 5);
    reinstallDocument(ctTechFacility);
    // The centre was loaded with the old table, so it has to read its level values again before
    // the new capacity counts.
    centre->updateLevelParams();
    ASSERT_EQ(centre->getTotalCapacity(), 5);
    EXPECT_TRUE(centre->addTechToStore(techs::ttTeleport, 1));
    // Only 2 places are free, yet the charge of 3 is taken. Adding to the store does not check the
    // room; canAddTechToStore is the place where it is checked.
    EXPECT_TRUE(centre->addTechToStore(techs::ttEarthQuake, 1));
    EXPECT_EQ(centre->getStoredTechsSpaceSize(), 6);
    EXPECT_EQ(centre->getTotalFreeSpace(), -1);
    // The free space of -1 has to be compared as a signed number. Read as unsigned it would look
    // enormous and let these counts through.
    for (int32_t count : {1, 2, 5}) EXPECT_FALSE(centre->canAddTechToStore(techs::ttTeleport, count)) << count;
    EXPECT_FALSE(centre->hasTechInStore(techs::ttTeleport, 0));
    EXPECT_TRUE(centre->hasTechInStore(techs::ttTeleport, 1));
    // The teleport's last charge goes and its record with it, which moves the earthquake from
    // index 1 to 0.
    EXPECT_TRUE(centre->removeTechFromStore(techs::ttTeleport, 1));
    EXPECT_EQ(centre->getStoredTechType(0), techs::ttEarthQuake) << "the entry at 0 goes, the others keep their order";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(TechCenterTest, FinishingIsFreeWithCompletionsLeftAndSpeedUpIsCapped) {
    productionTime(techs::ttNanoHeal, "45s");
    StarBase* base = load(armyBase());
    auto* centre = building<TechCenter>(base, kTechCenterUID);
    // A counter above zero makes finishing free; one finish uses up one of the two.
    base->getPlayerInfo().setForceUnitCounter(2);
    ASSERT_TRUE(centre->addTechToProduction(techs::ttNanoHeal, 2));
    const int32_t crystals = base->getCrystals();
    takeActions();
    EXPECT_EQ(centre->getNumCrystalsForFinishProduction(), 0);
    EXPECT_TRUE(centre->finishProduction());
    // The crystals are unchanged, so the completion was paid from the counter alone.
    EXPECT_EQ(base->getCrystals(), crystals);
    EXPECT_EQ(base->getPlayerInfo().getForceUnitCounter(), 1);
    EXPECT_EQ(storedCount(centre, techs::ttNanoHeal), 2);
    EXPECT_EQ(actionNames(takeActions()), (Strings{"technology_production_finish_now"}));

    ASSERT_TRUE(centre->addTechToProduction(techs::ttNanoHeal, 1));
    // Half a second of 45 leaves 44.5, a remainder that shows which way the seconds are rounded.
    EXPECT_TRUE(base->updateProcess(centre->getProductionProcess(), 0.5f));
    takeActions();
    // 500 seconds are asked for, but no more than the remaining time is used, and the last charge
    // is completed. The store goes from 2 to 3.
    EXPECT_TRUE(centre->speedUpTechProduction(500));
    EXPECT_EQ(storedCount(centre, techs::ttNanoHeal), 3);
    const auto actions = takeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name, "technology_production_force");
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{44, 45})) << "44.5 seconds left, rounded up";
}

TEST_F(TechCenterTest, RemovalRefundsAtTheCurrentLevelAndCancelEmptiesTheQueue) {
    StarBase* base = load(armyBase());
    auto* centre = building<TechCenter>(base, kTechCenterUID);
    ASSERT_TRUE(centre->addTechToProduction(techs::ttAirStrike, 2));
    ASSERT_TRUE(centre->addTechToProduction(techs::ttEarthQuake, 1));
    // The level rises after the charges were paid for at the old price, so the refund shows which
    // level it follows.
    ASSERT_TRUE(centre->setTechLevel(techs::ttAirStrike, 2));
    const int32_t before = titan(base);
    EXPECT_TRUE(centre->removeTechFromProduction(techs::ttAirStrike, 1));
    EXPECT_EQ(titan(base), before + techs::getTechResourceCount(techs::ttAirStrike, 2));
    // Drops the action of the single removal, so the names below belong to the cancel.
    takeActions();
    // The queue still has one air strike and one earthquake. Cancelling sends a removal for each
    // of the two groups and no action of its own.
    EXPECT_TRUE(centre->cancelTechProduction());
    EXPECT_EQ(centre->getProductionNumTechGroups(), 0);
    EXPECT_EQ(actionNames(takeActions()), (Strings{"technology_production_remove", "technology_production_remove"}));
}

TEST_F(TechCenterTest, ANewCentreGetsEveryTechnologyAtItsResearcherLevel) {
    StarBase* base = load(armyBase());
    auto* centre = building<TechCenter>(base, kTechCenterUID);
    // Created directly at level 0 beside the loaded centre, so its technology levels come from its
    // own growth and not from the answer.
    auto* built = static_cast<TechCenter*>(Building::create(Building::btTechCenter, 0, base));
    ASSERT_NE(built, nullptr);
    for (int32_t type = 0; type < techs::numTechTypes; ++type) EXPECT_EQ(built->getTechLevel(type), 0);
    ASSERT_TRUE(built->setLevel(1));
    // A technology starts at level 1 if its first level asks for a centre of level 1 or lower; the
    // others stay at 0.
    for (int32_t type = 0; type < techs::numTechTypes; ++type)
        EXPECT_EQ(built->getTechLevel(type), techs::getTechResearcherLevel(type, 0) <= 1 ? 1 : 0) << type;
    // Two fixed examples back up the loop, whose expectation comes from the same table that the
    // code reads.
    EXPECT_EQ(built->getTechLevel(techs::ttAirStrike), 1);
    EXPECT_EQ(built->getTechLevel(techs::ttHacking), 0) << "needs a level-3 centre";
    // The loaded centre keeps its own level, so the levels belong to the centre and are not shared
    // through the base.
    EXPECT_EQ(centre->getTechLevel(techs::ttHacking), 1);
}

}  // namespace
}  // namespace star_base_test
