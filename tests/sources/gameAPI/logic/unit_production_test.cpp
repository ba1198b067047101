// Unit production: the turn between star ports, the carried-over time, the coalesced add action, refunds at the
// current level, finishing for crystals and speeding up.

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/processes/ProductionUnitProcess.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {
namespace {

using gameAPI::ProductionUnitProcess;
using gameAPI::StarPort;
using Strings = std::vector<std::string>;

// Fixture for unit production on the army rig. Marines take four seconds at the levels in the
// table, so the second in which a unit appears can be worked out by hand. Queues are either
// written into the answer or built up through the port, and time moves by updating one production
// process or by stepping the whole base. The second way also exercises the turn between ports,
// which is kept outside any single port.
class UnitProductionTest : public ArmyTest {
protected:
    // Marines of every level take four seconds.
    void SetUp() override {
        ArmyTest::SetUp();
        // Includes the highest level, so the four seconds hold whichever level the academy has
        // reached.
        for (int32_t level = 0; level <= units::getInfo_unitMaxLevel(units::utMarine); ++level)
            setLevelText(ctUnits, "space_marine", level, "prod_time", "4s");
    }
    // Writes one production task and the state of the process behind it. passed is the time
    // already spent on the current unit. A second call on the same build would add a task but
    // overwrite the process's type and time.
    static void queue(game_logic::builds::Build* build, game_logic::units::UnitType type, uint32_t count,
                      uint32_t passed) {
        auto* task = build->add_production_unit_tasks();
        task->set_unit_type(type);
        task->set_count(count);
        auto* data = build->mutable_production_unit_process()->mutable_process_data();
        build->mutable_production_unit_process()->set_unit_type(type);
        data->set_passed_time(passed);
        data->set_total_time(0);
        data->set_value_4(0);
    }
    // A unit type without a record has a negative index and counts as 0, so the helper also works
    // before the first unit is finished.
    static int32_t stored(const StarPort* port, int32_t unitType) {
        const int32_t index = port->getStoredUnitIndex(unitType);
        return index < 0 ? 0 : port->getStoredUnitCount(index);
    }
};

TEST_F(UnitProductionTest, TimeBeyondAUnitCarriesOverToTheNext) {
    ScriptHandler scripts;
    ProfileData answer = armyBase();
    // One of the four seconds has already passed, so the first marine needs three more.
    queue(builder::findBuild(answer, kPortUID), game_logic::units::SPACE_MARINE, 3, 1);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());
    auto* port = building<StarPort>(base, kPortUID);
    ProductionUnitProcess* queueProcess = port->getProductionProcess();
    ASSERT_NE(queueProcess, nullptr);
    EXPECT_EQ(port->getProductionCurrentUnitRemainedTime(), 3);
    // Ten seconds finish the first marine after 3 and the second after 7. The last 3 go into the
    // third, which then needs 1 more.
    EXPECT_TRUE(base->updateProcess(queueProcess, 10));
    EXPECT_EQ(stored(port, units::utMarine), 2) << "made at 3 and 7 seconds";
    EXPECT_EQ(port->getProductionUnitCount(0), 1);
    EXPECT_EQ(port->getProductionCurrentUnitRemainedTime(), 1) << "3 seconds spent on the third";
    // 3 ordered x 4 seconds: the two marines already made still count, so the total does not
    // shrink while the queue works.
    EXPECT_EQ(port->getProductionTotalTime(), 12.0f) << "ordered units count for the total";
    EXPECT_EQ(scripts.take(), (Strings{"onProductionTroopsStart 40", "onProductionTroopCompete 40",
                                       "onProductionTroopCompete 40"}));
    // The last second completes the third marine. The update returns false because the process has
    // ended, and the port no longer has one, so the saved pointer must not be used again.
    EXPECT_FALSE(base->updateProcess(queueProcess, 1));
    EXPECT_EQ(port->getProductionProcess(), nullptr);
    EXPECT_EQ(scripts.take(), (Strings{"onProductionTroopCompete 40", "onProductionTroopsFinish 40"}));
}

TEST_F(UnitProductionTest, TwoPortsProduceStrictlyInTurn) {
    ProfileData answer = armyBase();
    // The second port has a queue of the same size, so any overlap or unfair split between the two
    // would show in the counts.
    builder::addBuild(answer, Building::btStarPort, kSecondPortUID, 4, 26, 34);
    queue(builder::findBuild(answer, kPortUID), game_logic::units::SPACE_MARINE, 2, 0);
    queue(builder::findBuild(answer, kSecondPortUID), game_logic::units::SPACE_MARINE, 2, 0);
    StarBase* base = load(answer);
    auto* first = building<StarPort>(base, kPortUID);
    auto* second = building<StarPort>(base, kSecondPortUID);
    // Steps of one second, as the base takes them; the bound covers both queues with room to spare.
    std::vector<std::pair<int32_t, int32_t>> progress;
    // The trailing underscore keeps the counter from hiding the port named second, which the loop
    // condition and body use.
    for (int32_t second_ = 0; second_ < 40 && (first->hasProduction() || second->hasProduction()); ++second_) {
        base->step(1, 1);
        // Both ports may have a queue, but at most one of them may be working on it after any
        // step.
        EXPECT_FALSE(first->isProductionInProgress() && second->isProductionInProgress());
        progress.emplace_back(stored(first, units::utMarine), stored(second, units::utMarine));
        if (stored(second, units::utMarine) > 0) EXPECT_EQ(stored(first, units::utMarine), 2) << "strictly in turn";
    }
    EXPECT_EQ(stored(first, units::utMarine), 2);
    EXPECT_EQ(stored(second, units::utMarine), 2);
    // Sixteen seconds of work take 15 steps, because the step that finishes the first port's queue
    // already counts towards the second port.
    EXPECT_EQ(progress.size(), 15u) << "8 seconds each; the turn passes on within the step that ends the first";
    // With both queues empty no port is next in turn.
    EXPECT_EQ(ProductionUnitProcess::getNextProducingStarPort(), nullptr);
}

TEST_F(UnitProductionTest, ThePortNextInTurnIsForgottenWhenItGoes) {
    ProfileData answer = armyBase();
    builder::addBuild(answer, Building::btStarPort, kSecondPortUID, 4, 26, 34);
    queue(builder::findBuild(answer, kPortUID), game_logic::units::SPACE_MARINE, 1, 0);
    queue(builder::findBuild(answer, kSecondPortUID), game_logic::units::SPACE_MARINE, 1, 0);
    StarBase* base = load(answer);
    auto* first = building<StarPort>(base, kPortUID);
    auto* second = building<StarPort>(base, kSecondPortUID);
    // Started by hand, since no step of the base has run to give this port its turn.
    first->startProduction();
    // Four seconds finish the single marine, so the process ends and the turn passes to the second
    // port.
    EXPECT_FALSE(base->updateProcess(first->getProductionProcess(), 4));
    ASSERT_EQ(ProductionUnitProcess::getNextProducingStarPort(), second);
    // The turn is reached through a static function, not through a port or the base, so it could
    // outlive the port it points to. Ending the port has to clear it.
    lifetime::end(second);
    EXPECT_EQ(ProductionUnitProcess::getNextProducingStarPort(), nullptr);
    // A new order on the remaining port shows the effect: if the turn still belonged to the port
    // that is gone, this queue would never start.
    EXPECT_TRUE(first->addUnitToProduction(units::utMarine, 1));
    base->step(1, 1);
    EXPECT_TRUE(first->isProductionInProgress()) << "no dangling turn holds the queue back";
}

TEST_F(UnitProductionTest, AddsCoalesceIntoOneActionBeforeTheNextOne) {
    ScriptHandler scripts;
    StarBase* base = load(armyBase());
    base->setListener(scripts.makeListener());
    auto* port = building<StarPort>(base, kPortUID);
    auto* academy = building<gameAPI::Academy>(base, kAcademyUID);
    takeActions();
    const int32_t before = energy(base);
    // The price follows the level that the academy has for the unit, not a level held by the port.
    const int32_t cost = units::getUnitResourceCount(units::utMarine, academy->getUnitLevel(units::utMarine));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(port->addUnitToProduction(units::utMarine, 1));
        // Both clocks move by two seconds after each add, so the adds fall at 0, 2 and 4 seconds
        // and the time in the action tells which one it came from.
        mClock.advanceMs(2000);
        GSProtocol::_updateServerClock(kServerStart + 2 * (i + 1), 0);
    }
    // The energy is taken with each add, although the action is held back until later.
    EXPECT_EQ(energy(base), before - 3 * cost);
    EXPECT_EQ(port->getProductionUnitCount(0), 3);
    EXPECT_EQ(port->getProductionNumUnitGroups(), 1) << "one task per type";
    // A different action has to push out the pending add first. Sent the other way round, the
    // server would see the research before the units ordered ahead of it.
    EXPECT_TRUE(academy->startUnitUpgrade(units::utGrenadier));
    // The batch is read in its raw form, because the check needs the action's time as well as its
    // name and arguments. This has to happen before takeActions().
    const KeyValues& batch = gameAPI::protocol::getBatch();
    ASSERT_EQ(batch.items_size(), 2);
    game_logic::user_actions::StarBaseUserAction add;
    ASSERT_TRUE(add.ParseFromString(batch.items(0).value()));
    EXPECT_EQ(add.name(), "star_port_production_add_unit");
    EXPECT_EQ(add.time(), static_cast<uint32_t>(kServerStart)) << "the first add's time";
    const auto actions = takeActions();
    // The last value is the sum of the three adds, next to the port's UID.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{40, 1, 3}));
    EXPECT_EQ(actions[1].name, "unit_research_start");
    const Strings heard = scripts.take();
    // The merging concerns only what is sent: the scripts hear of three single units.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "onUnitAddedToProduction 40 0 1"), 3);
}

TEST_F(UnitProductionTest, RefundsFollowTheCurrentLevelAndRefusalsChangeNothing) {
    StarBase* base = load(armyBase());
    auto* port = building<StarPort>(base, kPortUID);
    auto* academy = building<gameAPI::Academy>(base, kAcademyUID);
    ASSERT_EQ(academy->getUnitLevel(units::utMarine), 1);
    EXPECT_TRUE(port->addUnitToProduction(units::utMarine, 3));
    const int32_t afterAdd = energy(base);
    // Five of three is refused as a whole, with no units removed and no energy returned.
    EXPECT_FALSE(port->removeUnitFromProduction(units::utMarine, 5));
    EXPECT_EQ(port->getProductionUnitCount(0), 3);
    EXPECT_EQ(energy(base), afterAdd);
    EXPECT_EQ(asserts.take(), (Texts{"mProductionQueue[i].count >= count"}));
    // The marines were paid for at level 1; raising the level afterwards makes the two possible
    // refunds differ.
    ASSERT_TRUE(academy->setUnitLevel(units::utMarine, 2));
    const int32_t newCost = units::getUnitResourceCount(units::utMarine, 2);
    // Guards the check below: with equal prices it would pass whichever level the refund used.
    ASSERT_NE(newCost, units::getUnitResourceCount(units::utMarine, 1));
    takeActions();
    EXPECT_TRUE(port->removeUnitFromProduction(units::utMarine, 2));
    // The refund can therefore differ from what was paid for the same units.
    EXPECT_EQ(energy(base), afterAdd + 2 * newCost) << "refunded at the new level's cost";
    const auto actions = takeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name, "star_port_production_remove_unit");
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{40, 1, 2}));
    // A unit whose level is 0 cannot be queued, whatever room or energy there is.
    EXPECT_FALSE(port->canAddUnitToProduction(units::utHelicopter, 1)) << "no machine shop: level 0";
}

TEST_F(UnitProductionTest, FinishingUsesTheFreeCompletionsAndSpeedUpIsCapped) {
    StarBase* base = load(armyBase());
    auto* port = building<StarPort>(base, kPortUID);
    // While the counter is above zero, finishing has a price of 0 and takes one from the counter.
    base->getPlayerInfo().setForceUnitCounter(2);
    EXPECT_TRUE(port->addUnitToProduction(units::utMarine, 2));
    EXPECT_EQ(port->getNumCrystalsForFinishProduction(), 0);
    const int32_t crystals = base->getCrystals();
    EXPECT_TRUE(port->finishProduction());
    EXPECT_EQ(base->getCrystals(), crystals);
    EXPECT_EQ(base->getPlayerInfo().getForceUnitCounter(), 1);
    EXPECT_EQ(stored(port, units::utMarine), 2);
    EXPECT_EQ(port->getProductionProcess(), nullptr);
    // The pending add is sent ahead of the finish, so the server knows the queue before it is told
    // to complete it.
    EXPECT_EQ(actionNames(takeActions()), (Strings{"star_port_production_add_unit", "star_port_production_finish_now"}));

    // With the counter at zero the same question gives a real price.
    base->getPlayerInfo().setForceUnitCounter(0);
    EXPECT_TRUE(port->addUnitToProduction(units::utMarine, 1));
    EXPECT_GT(port->getNumCrystalsForFinishProduction(), 0);
    // 100 seconds are asked for, but the marine needs 4, so 4 are used and reported.
    EXPECT_TRUE(port->speedUpUnitProduction(100));
    EXPECT_EQ(stored(port, units::utMarine), 3);
    const auto actions = takeActions();
    // The first of the two is the add, pushed out by the speeding up as it was by the finish
    // above.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].name, "star_port_production_force");
    EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{40, 4})) << "only the remaining time";
}

TEST_F(UnitProductionTest, AFinishedCommandCentreLevelSpeedsUpEveryQueue) {
    setLevelText(ctUnits, "space_marine", 1, "prod_time", "65s");
    ProfileData answer = armyBase();
    builder::addBuild(answer, Building::btStarPort, kSecondPortUID, 4, 26, 34);
    queue(builder::findBuild(answer, kPortUID), game_logic::units::SPACE_MARINE, 2, 0);
    queue(builder::findBuild(answer, kSecondPortUID), game_logic::units::SPACE_MARINE, 1, 0);
    // The command centre is loaded at level 1 with its upgrade to level 2 still running, so the
    // queues are first timed at the old speed.
    builder::addUpgrade(builder::addBuild(answer, Building::btCommandCenter, 45, 1, 36, 26), 0, 600, 10);
    StarBase* base = load(answer);
    auto* first = building<StarPort>(base, kPortUID);
    auto* second = building<StarPort>(base, kSecondPortUID);
    // 65 / 1.1 is 59.09, cut to 59 whole seconds for a unit.
    EXPECT_EQ(first->getProductionTotalTime(), 2 * 59.0f) << "65 s at speed 1.1";
    // Both queues already exist when the centre reaches level 2, so their times must be worked out
    // again: 65 / 1.2 is 54.17, cut to 54.
    ASSERT_TRUE(base->getBuildingByUID(45)->finishUpgradeWithoutAction());
    EXPECT_EQ(first->getProductionTotalTime(), 2 * 54.0f) << "65 s at speed 1.2";
    EXPECT_EQ(second->getProductionTotalTime(), 54.0f);
    // Going back from 54 gives 54 x 1.2 = 64.8, cut to 64. The original 65 does not return,
    // because both conversions drop their fraction.
    EXPECT_EQ(base->getUnitProductionTimeForCrystals(54), 64) << "crystals pay the time at the plain rate";
}

TEST_F(UnitProductionTest, TheUnitRecreationBoostDividesTheTime) {
    setLevelText(ctUnits, "space_marine", 1, "prod_time", "20s");
    ProfileData answer = armyBase();
    queue(builder::findBuild(answer, kPortUID), game_logic::units::SPACE_MARINE, 2, 0);
    auto* boost = answer.add_mini_boosts();
    boost->set_mini_boost_type(game_logic::mini_boosts::ACCELERATION_UNIT_PROD_TIME);
    boost->set_level(0);
    // A value of 25 raises the speed by a quarter, so 20 seconds become 20 / 1.25 = 16. Taking 25
    // percent off the time would give 15.
    boost->set_value(25);
    boost->set_end_timestamp(static_cast<uint32_t>(kServerStart + 3600));
    StarBase* base = load(answer);
    EXPECT_EQ(base->getUnitProductionTime(units::utMarine, 1), 16) << "20 s divided by 1.25";
    // The port's queue uses the same shortened time per unit, so two marines take 32 seconds.
    EXPECT_EQ(building<StarPort>(base, kPortUID)->getProductionTotalTime(), 2 * 16.0f);
}

}  // namespace
}  // namespace star_base_test
