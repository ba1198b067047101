// Star ports: ships and their upgrades, capacity, the stored units, the mercenaries cooldown and loading by
// mode.

#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/army_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Process;
using gameAPI::StarPort;

// Fixture for star port checks on the army rig. A test edits the answer that describes a base,
// loads it, fetches the port by its UID and then drives the port directly. Results are read back
// from the port's getters, the base's resources, the recorded script calls and the sent actions. A
// test that provokes an assert takes it with its exact text, so an unexpected condition shows up
// as a mismatch.
class StarPortTest : public ArmyTest {
protected:
    // Ids count up from 1 in the order of the levels, so {1, 2} gives ship 1 at level 1 and ship 2
    // at level 2. The count restarts with each call, so a second call on the same build would
    // repeat ids.
    static void addShips(game_logic::builds::Build* build, std::initializer_list<uint32_t> levels) {
        uint32_t id = 1;
        for (uint32_t level : levels) {
            auto* ship = build->add_star_ships();
            ship->set_id(id++);
            ship->set_level(level);
        }
    }
    // Adds the result of the comparison, 0 or 1, for each process of the base. The count covers
    // the whole base, not one port.
    static int32_t countProcesses(const StarBase* base, Process::Type type) {
        int32_t count = 0;
        for (int32_t i = 0; i < base->getProcessesCount(); ++i) count += base->getProcess(i)->getType() == type;
        return count;
    }
};

// Ships numbered out of order are reported and taken as they come.
TEST_F(StarPortTest, ShipsOutOfOrderAreAssertedAndTakenAnyway) {
    ProfileData answer = armyBase();
    auto* build = builder::findBuild(answer, kPortUID);
    addShips(build, {1, 2});
    // Index 1 is the second ship, which addShips numbered 2. The jump to 5 breaks the sequence
    // while leaving the first ship in order, so one assert is expected.
    build->mutable_star_ships(1)->set_id(5);
    StarBase* base = load(answer);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"starShipId == mShips.size()"});
    auto* port = building<StarPort>(base, kPortUID);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->getNumShips(), 2);
    // The level is looked up by position, so the ship with id 5 is still found at index 1.
    EXPECT_EQ(port->getShipLevel(1), 2);
}

TEST_F(StarPortTest, LoadingByModeKeepsShipsAndOwnRecordsOnlyInOwnMode) {
    struct ModeCase {
        int32_t mode;
        bool own;
    };
    for (const ModeCase& c : {ModeCase{gameAPI::modeOwn, true}, ModeCase{gameAPI::modeGuest, false}}) {
        ProfileData answer = armyBase();
        // The protocol's mode value is one above the logic's constant, hence the + 1.
        answer.set_mode(static_cast<game_logic::profile_data::ModeType>(c.mode + 1));
        // A guest answer also carries the visitor's info; the base owner's player info is copied
        // in to fill it.
        if (c.mode == gameAPI::modeGuest)
            answer.mutable_guest_mode_data()->mutable_visitor_info()->CopyFrom(answer.player_info());
        auto* build = builder::findBuild(answer, kPortUID);
        addShips(build, {1, 2});
        auto* units = build->add_units();
        units->set_type(game_logic::units::GRENADIER);
        units->set_count(4);
        // The end lies 600 seconds after the server's start time, which is the remaining time
        // expected below in the own mode.
        build->set_mercenaries_end_time(static_cast<uint32_t>(kServerStart + 600));
        auto* task = build->add_production_unit_tasks();
        task->set_unit_type(game_logic::units::SPACE_MARINE);
        task->set_count(2);
        StarBase* base = load(answer);
        ASSERT_NE(base, nullptr);
        auto* port = building<StarPort>(base, kPortUID);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->getNumShips(), 2) << c.mode;
        EXPECT_EQ(port->getShipLevel(1), 2);
        // The level-1 ship gives 20 places and the level-2 ship 30, in both modes.
        EXPECT_EQ(port->getTotalCapacity(), 20 + 30);
        EXPECT_EQ(countProcesses(base, Process::tMercTime), c.own ? 1 : 0);
        // Without a cooldown process the remaining time reads -1, not 0, so callers can tell
        // "none" from "just ending".
        EXPECT_EQ(port->getRemainedMercenariesProcessTime(), c.own ? 600.0f : -1.0f);
        EXPECT_EQ(port->getNumStoredUnitGroups(), c.own ? 1 : 0);
        EXPECT_EQ(port->getProductionProcess() != nullptr, c.own) << "the queued marines";
        EXPECT_TRUE(asserts.take().empty());
        // Releases this mode's base before the next pass builds its own answer and base; the
        // pointers taken above must not be used after this.
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(StarPortTest, AMercenariesEndInThePastStartsNoCooldownAndTheEndIsHeard) {
    ScriptHandler scripts;
    ProfileData answer = armyBase();
    // One second before the server's start: the cooldown is already over when the base loads, so
    // no process is created for it.
    builder::findBuild(answer, kPortUID)->set_mercenaries_end_time(static_cast<uint32_t>(kServerStart - 1));
    StarBase* base = load(answer);
    EXPECT_EQ(countProcesses(base, Process::tMercTime), 0);
    gameAPI::profile::releaseStarBase();

    // The same answer is loaded again with an end five seconds ahead, which does create a
    // cooldown.
    builder::findBuild(answer, kPortUID)->set_mercenaries_end_time(static_cast<uint32_t>(kServerStart + 5));
    base = load(answer);
    // The listener is attached after loading, so the list below holds only what finishing the
    // cooldown reports.
    base->setListener(scripts.makeListener());
    auto* port = building<StarPort>(base, kPortUID);
    EXPECT_TRUE(port->finishMercenariesProcess());
    // The total time falls back to -1 as soon as the process is gone.
    EXPECT_EQ(port->getTotalMercenariesProcessTime(), -1.0f);
    EXPECT_EQ(scripts.take(), (std::vector<std::string>{"onMercenariesCooldownExpired 40"}));
    // With the cooldown already finished there is nothing to end, and the second call returns
    // false without another effect.
    EXPECT_FALSE(port->finishMercenariesProcess());
}

TEST_F(StarPortTest, CapacityAddsShipsBoostAndCorporation) {
    ProfileData answer = armyBase();
    addShips(builder::findBuild(answer, kPortUID), {1, 2});
    auto* boost = answer.add_mini_boosts();
    boost->set_mini_boost_type(game_logic::mini_boosts::MiniBoostType(1));
    boost->set_level(0);
    // The value is added as places, not as a percentage: 50 from the ships becomes 60, and the
    // corporation's 5 makes 65.
    boost->set_value(10);
    boost->set_end_timestamp(static_cast<uint32_t>(kServerStart + 3600));
    answer.mutable_corporation_info()->set_corporation_id("corp");
    answer.mutable_corporation_info()->set_level(1);
    StarBase* base = load(answer);
    auto* port = building<StarPort>(base, kPortUID);
    EXPECT_EQ(port->getTotalCapacity(), 65) << "20 + 30 + boost 10 + corporation 5";
    EXPECT_TRUE(port->addStoredUnits(units::utGrenadier, 3));
    // A grenadier takes two places, so three of them use 6 and leave 59 of the 65.
    EXPECT_EQ(port->getStoredUnitsSpaceSize(), 3 * 2);
    EXPECT_EQ(port->getTotalFreeSpace(), 65 - 6);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(StarPortTest, ShipsAreBuiltRaisedCancelledAndFinished) {
    ScriptHandler scripts;
    StarBase* base = load(armyBase());
    base->setListener(scripts.makeListener());
    auto* port = building<StarPort>(base, kPortUID);
    // Drops whatever was sent so far, so the list of action names checked further down starts with
    // the first ship upgrade.
    takeActions();
    // The refusal of a third ship below rests on this limit; if the level table changes, the test
    // stops here instead of failing later for an unclear reason.
    ASSERT_EQ(StarPort::getInfo_shipsMaxCount(port->getLevel()), 2);

    // A new ship at level 0 costs the level-0 price and takes a drone.
    const int32_t before = titan(base);
    EXPECT_TRUE(port->canShipBuild());
    // An index of -1 asks for a new ship, while an index from 0 raises the ship at that position.
    EXPECT_TRUE(port->startShipUpgrade(-1));
    // The ship is in the list from the moment its building starts, at level 0 until the upgrade
    // completes.
    EXPECT_EQ(port->getNumShips(), 1);
    EXPECT_EQ(port->getShipLevel(0), 0);
    EXPECT_EQ(titan(base), before - 5000);
    EXPECT_TRUE(port->hasDrone());
    EXPECT_EQ(port->getShipUpgradeTime(0), 3600.0f);
    EXPECT_EQ(scripts.take(), (std::vector<std::string>{"onDronesStateChanged", "onChangeResourcesCount",
                                                        "onStarshipUpgradeStart 40 0"}));

    // Cancelling it refunds half of that price and removes the ship.
    EXPECT_TRUE(port->cancelShipUpgrade(0));
    EXPECT_EQ(port->getNumShips(), 0);
    // From 5000 paid, 2500 comes back, so half the price stays spent.
    EXPECT_EQ(titan(base), before - 5000 + 2500);

    // Built again and finished for crystals.
    EXPECT_TRUE(port->startShipUpgrade(-1));
    const int32_t crystals = base->getCrystals();
    // Read before finishing, because the price belongs to the running upgrade and the finished
    // ship no longer has one.
    const int32_t price = port->getNumCrystalsForFinishShipUpgrade(0);
    EXPECT_GT(price, 0);
    // Drops the calls made by the start, so what is heard next comes from the finishing.
    scripts.take();
    EXPECT_TRUE(port->finishShipUpgrade(0));
    EXPECT_EQ(port->getShipLevel(0), 1);
    EXPECT_EQ(base->getCrystals(), crystals - price);
    EXPECT_EQ(port->getTotalCapacity(), 20);
    // Two calls are looked up by text instead of comparing the full list, so the order and the
    // presence of other calls are left open.
    const auto heard = scripts.take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "onCrystalsChange " + std::to_string(-price) + " finish StarPortShipUpgrade"),
              heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "onStarshipUpgradeComplete 40 0"), heard.end());
    EXPECT_EQ(actionNames(takeActions()), (std::vector<std::string>{"star_ship_upgrade_start", "star_ship_upgrade_cancel",
                                                                    "star_ship_upgrade_start",
                                                                    "star_ship_upgrade_finish_now"}));

    // The second ship reaches the port's limit: a third is refused and nothing changes.
    EXPECT_TRUE(port->startShipUpgrade(-1));
    // The new ship was appended, so it sits at index 1.
    EXPECT_TRUE(port->finishShipUpgrade(1));
    // Taken after the second ship was paid for, so the comparison below isolates the refused
    // third.
    const int32_t held = titan(base);
    EXPECT_FALSE(port->canShipBuild());
    // Asking canShipBuild() first is silent; starting in spite of its answer is refused and raises
    // the assert taken below.
    EXPECT_FALSE(port->startShipUpgrade(-1));
    EXPECT_EQ(port->getNumShips(), 2);
    EXPECT_EQ(titan(base), held);
    EXPECT_EQ(asserts.take(), (Texts{"canShipBuild()"}));

    // Cancelling a raise from level 1 keeps the ship at its level.
    EXPECT_TRUE(port->startShipUpgrade(0));
    EXPECT_TRUE(port->isAnyShipUpgrading());
    EXPECT_FALSE(port->canShipUpgrade(1)) << "one upgrade at a time";
    // The same call removed the ship earlier, when it was still at level 0. Here the ship already
    // has a finished level to fall back to.
    EXPECT_TRUE(port->cancelShipUpgrade(0));
    EXPECT_EQ(port->getShipLevel(0), 1);
    EXPECT_EQ(port->getNumShips(), 2);
}

TEST_F(StarPortTest, TheFirstShipComesWithTheFinishedPort) {
    ProfileData answer = armyBase();
    auto* build = builder::findBuild(answer, kPortUID);
    // Level 0 with an upgrade under way describes a port that is still being built, so it has no
    // ships yet.
    build->set_level(0);
    builder::addUpgrade(build, 0, 60, 10);
    StarBase* base = load(answer);
    auto* port = building<StarPort>(base, kPortUID);
    EXPECT_EQ(port->getNumShips(), 0);
    // Completing the upgrade takes the port from level 0 to 1 and adds a ship that is already at
    // level 1, with its 20 places, without a ship upgrade of its own.
    EXPECT_TRUE(port->finishUpgradeWithoutAction());
    EXPECT_EQ(port->getLevel(), 1);
    EXPECT_EQ(port->getNumShips(), 1);
    EXPECT_EQ(port->getShipLevel(0), 1);
    EXPECT_EQ(port->getTotalCapacity(), 20);
}

TEST_F(StarPortTest, TheStoreKeepsOneRecordPerTypeAndRefusesWhatItLacks) {
    StarBase* base = load(armyBase());
    auto* port = building<StarPort>(base, kPortUID);
    EXPECT_TRUE(port->addStoredUnits(units::utRider, 3));
    EXPECT_TRUE(port->addStoredUnits(units::utMarine, 2));
    // The second lot of riders joins the record made by the first: 3 + 1 gives 4, and the marines'
    // record stays the only other one.
    EXPECT_TRUE(port->addStoredUnits(units::utRider, 1));
    EXPECT_EQ(port->getNumStoredUnitGroups(), 2);
    EXPECT_EQ(port->getStoredUnitCount(port->getStoredUnitIndex(units::utRider)), 4);
    // A count of 0 is answered with false even though riders are stored, so zero is not a way to
    // ask whether a type is present.
    EXPECT_FALSE(port->hasUnitInStore(units::utRider, 0));
    // More than the four stored is refused as a whole; nothing is taken, not even the part that is
    // there.
    EXPECT_FALSE(port->removeUnitFromStore(units::utRider, 5));
    EXPECT_EQ(port->getStoredUnitCount(0), 4);
    EXPECT_EQ(asserts.take(), (Texts{"mStoredUnits[i].count >= count"}));
    // Taking the last rider drops the record itself, so the marines move from index 1 to index 0.
    // Indices held across a removal are therefore stale.
    EXPECT_TRUE(port->removeUnitFromStore(units::utRider, 4));
    EXPECT_EQ(port->getNumStoredUnitGroups(), 1);
    EXPECT_EQ(port->getStoredUnitType(0), units::utMarine) << "order kept";
}

}  // namespace
}  // namespace star_base_test
