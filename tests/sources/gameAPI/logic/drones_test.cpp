// Drones: which drone a process takes, rented drones leaving, the bonuses and what the scripts hear.

#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using Strings = std::vector<std::string>;

// Loads star bases with chosen drone pods and rented drones, then checks which drone new work
// takes, what happens when a rental runs out during an upgrade, and what the pods and new rentals
// change. The fixture's helper builds the server answer, and each test loads it into a base and
// works through that base's drone set. Script calls and assertions are recorded, and taking a
// record empties it, so the point at which a test takes them decides what the next check sees.
class DronesTest : public StarBaseTest {
protected:
    // End times count in seconds from kServerStart. Pods get UIDs from 10 and rented drones from
    // 200, so an expected UID tells at once which kind of drone was meant.
    ProfileData withRented(std::initializer_list<int64_t> endTimes, int32_t pods, int32_t busyPods) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_star_base()->mutable_builds(0)->set_level(5);
        for (int32_t i = 0; i < pods; ++i) {
            auto* pod = builder::addBuild(answer, Building::btDronPod, 10 + i, 1, 40 + 3 * i, 60);
            // The upgrade runs on the pod itself and names the UID of that pod's own drone, so the
            // first busyPods drones are occupied for 3600 s.
            if (i < busyPods) builder::addUpgrade(pod, 0, 3600, 10 + i);
        }
        uint32_t uid = 200;
        for (const int64_t end : endTimes) {
            auto* drone = answer.add_additional_drones();
            drone->set_uid(uid++);
            // A drone without end keeps the field unset, as kNoEnd is a marker and must not be
            // added to the server time.
            if (end != gameAPI::Drones::kNoEnd) drone->set_end_time(static_cast<uint32_t>(kServerStart + end));
        }
        return answer;
    }
};

struct ChoiceCase {
    const char* what;
    std::vector<int64_t> rentedEnds;  // seconds from now; kNoEnd for none
    int32_t pods;
    int32_t busyPods;
    int32_t chosen;
};

// Expects this order of choice: a free pod drone, then a rented drone without end, then the rented
// drone with the latest end, and -1 when none is free. With ends 100 and 300 and the single pod
// busy, drone 201 is taken.
TEST_F(DronesTest, WhichDroneANewProcessTakes) {
    const int64_t none = gameAPI::Drones::kNoEnd;
    const ChoiceCase cases[] = {
        {"the first free pod drone", {100}, 2, 0, 10},
        {"the next free pod drone", {100}, 2, 1, 11},
        {"a rented drone without end first", {100, 300, none}, 1, 1, 202},
        {"else the one staying longest", {100, 300}, 1, 1, 201},
        {"none free", {}, 1, 1, -1},
    };
    for (const ChoiceCase& c : cases) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        ProfileData built = withRented({}, c.pods, c.busyPods);
        for (const int64_t end : c.rentedEnds) {
            auto* drone = built.add_additional_drones();
            // The drone is already in the list when its UID is worked out, hence the - 1: the
            // first gets 200, the third 202.
            drone->set_uid(200 + built.additional_drones_size() - 1);
            if (end != none) drone->set_end_time(static_cast<uint32_t>(kServerStart + end));
        }
        StarBase* base = load(built);
        EXPECT_EQ(base->getDrones().getFreeDroneUID(), c.chosen) << c.what;
    }
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DronesTest, ARentedDroneLeavesWhileItWorks) {
    ScriptHandler scripts;
    // The only pod drone is busy, so the tower's upgrade has to take rented drone 200, which
    // leaves after 100 s.
    ProfileData answer = withRented({100}, 1, 1);
    builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10);
    builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 5, 20, 20), game_logic::resources::TITAN,
                       50000);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());
    EXPECT_TRUE(scripts.take().empty()) << "the own scene announces them once it is built";
    base->getDrones().announce();
    EXPECT_EQ(scripts.take(), Strings{"onSpawnAdditionalDron 200"});
    Building* tower = base->getBuildingByUID(50);
    ASSERT_TRUE(tower->startUpgrade());
    EXPECT_EQ(tower->droneUID(), 200);
    EXPECT_TRUE(tower->hasDrone());
    // Drops the calls made by starting the upgrade, so the check after the clock moves sees just
    // the drone's leaving.
    scripts.take();

    // One second past the rental's end at 100. The drone leaves during the update that follows, so
    // the clock must be moved first.
    GSProtocol::_updateServerClock(kServerStart + 101, 0);
    base->update(1.0f);
    EXPECT_EQ(scripts.take(), (Strings{"onRemoveAdditionalDrone 200", "onDronesStateChanged"}));
    EXPECT_TRUE(tower->isUpgrading()) << "the work goes on without the drone";
    EXPECT_FALSE(tower->hasDrone());
    EXPECT_EQ(base->getDrones().getAdditionalDronesCount(), 0);
    EXPECT_FALSE(base->getDrones().hasFreeDrones(false));
    EXPECT_TRUE(base->getDrones().hasFreeDrones(true)) << "a drone that left counts when asked";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DronesTest, BonusesFollowTheNumberOfPods) {
    StarBase* base = load(withRented({}, 3, 0));
    EXPECT_EQ(base->getDrones().getDronesCount(), 3);
    EXPECT_EQ(gameAPI::Drones::getDronesBuildCostDecreasePercent(3), 3);
    EXPECT_EQ(gameAPI::Drones::getDronesBuildTimeSpeedupPercent(3), 6);
    EXPECT_EQ(gameAPI::Drones::getDronesUnitsUpgradeTimeSpeedupPercent(40), 0) << "no entry reads 0";
    // The sample tower costs 250 titan to build: 3 % off with three pods.
    EXPECT_EQ(base->getBuildingUpgradeCost(Building::btGattlingTower, 0), 242);
    EXPECT_EQ(base->getBuildingUpgradeTime(Building::btGattlingTower, 0), 282);
}

TEST_F(DronesTest, RentingADrone) {
    ScriptHandler scripts;
    StarBase* base = load(withRented({}, 0, 0));
    base->setListener(scripts.makeListener());
    // The end is an absolute server time here. With UID -1 the drone set picks one itself, 101 in
    // this base, while the second call brings its own UID 102.
    base->getDrones().addAdditionalDrone(static_cast<int32_t>(kServerStart + 60), -1);
    base->getDrones().addAdditionalDrone(gameAPI::Drones::kNoEnd, 102);
    EXPECT_EQ(scripts.take(), (Strings{"onSpawnAdditionalDron 101", "onSpawnAdditionalDron 102"}));
    EXPECT_EQ(base->getDrones().getDronesCountWithAdditional(), 2);
    EXPECT_EQ(base->getDrones().getAdditionalDrone(1)->endTime, gameAPI::Drones::kNoEnd);
    // Two drones are rented, so index 2 is just past the end: it answers null and accounts for the
    // one assertion expected below.
    EXPECT_EQ(base->getDrones().getAdditionalDrone(2), nullptr);
    EXPECT_EQ(asserts.take().size(), 1u);
}

}  // namespace
}  // namespace star_base_test
