// Building upgrades: the road of one construction, payment and refund, finishing for crystals, speed-up, the
// instant upgrade and the completion with its experience, as the scripts hear it and the server reads it.

#include <algorithm>

#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

namespace res = gameAPI::resources;
using gameAPI::MiniBoost;
using Strings = std::vector<std::string>;

// Drives building upgrades on a loaded base and checks each result from three sides: the base's
// own state, the calls its script listener hears and the actions sent to the server. An upgrade
// starts by paying and taking a drone, then ends by time, by crystals, by speed-up or by
// cancelling, while the instant upgrade skips the process altogether. Reading the heard calls, the
// sent actions or the failed assertions empties the respective list, so tests drain them just
// before the step they examine. Prices and times come from the sample configuration, which some
// tests override before loading the base.
class UpgradesTest : public StarBaseTest {
protected:
    // An own base at the headquarters level with the given pods, 100000 titan in a level-5 titan storage and
    // energy in a level-5 energy storage.
    StarBase* loadBase(int32_t pods, uint32_t energy = 50000, uint32_t hqLevel = 3) {
        // Actions sent while loading are dropped, so a test that takes actions next sees those of
        // its own steps.
        StarBase* base = load(baseAnswer(pods, energy, hqLevel));
        takeActions();
        return base;
    }
    // Building 0 of the answer is the headquarters, found later under UID 1. Pods take UIDs from
    // 10 upwards and the storages are 20 and 21, so more than ten pods would collide with the
    // titan storage.
    static ProfileData baseAnswer(int32_t pods, uint32_t energy = 50000, uint32_t hqLevel = 3) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_star_base()->mutable_builds(0)->set_level(hqLevel);
        builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 5, 10, 10),
                           game_logic::resources::TITAN, 100000);
        for (int32_t i = 0; i < pods; ++i)
            builder::addBuild(answer, Building::btDronPod, 10 + static_cast<uint32_t>(i), 1, 60 + 3 * i, 60);
        builder::addStored(builder::addBuild(answer, Building::btEnergyStorage, 21, 5, 17, 10),
                           game_logic::resources::ENERGY, energy);
        return answer;
    }

    // A build-or-upgrade mission, and the unlocks that let the missions count.
    static void addBuildMission(ProfileData& answer) {
        builder::addAllUnlocks(answer.mutable_player_info());
        // The mission's id is 1, the number that appears in the "onMissionStateChanged 1" calls
        // expected below.
        builder::addMission(answer.mutable_missions(), 1, gameAPI::Missions::dmAnyBuildingBuildOrUpgrade, 0, 3, 0);
    }

    // Steps the started base by whole seconds on the driven clock.
    void step(StarBase* base, int32_t seconds) {
        // The clock and the update move together, one second at a time. Whole-second steps let a
        // test stop just before an upgrade ends and look at the state there.
        for (int32_t i = 0; i < seconds; ++i) {
            mClock.advanceMs(1000);
            base->update(1.0f);
        }
    }
};

// Follows one construction from placing to completion by time, with two pods and so two drones.
TEST_F(UpgradesTest, TheRoadOfOneConstruction) {
    ScriptHandler scripts;
    StarBase* base = loadBase(2);
    base->setListener(scripts.makeListener());
    ASSERT_TRUE(base->start());
    // Starting the base may leave calls and actions behind. Both lists are emptied so that the
    // exact comparisons below hold just what the construction caused.
    scripts.take();
    takeActions();

    // Creating a building also starts its first upgrade, from level 0 to 1, which is why two
    // actions follow from this one call. The cell sent to the server is 2 less on each axis than
    // the position given here: (12, 30) goes out as (10, 28).
    Building* storage = base->createBuilding(Building::btTitanStorage, Vec2(12, 30));
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->droneUID(), 10) << "the first free pod drone";
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), (Strings{"add_building", "building_upgrade_start"}));
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{101, 6, 10, 28})) << "UID, wire type, cell";
    EXPECT_EQ(intArgs(actions[1]), std::vector<int32_t>{101});
    // 300 energy less 2 % for two pods; 2 minutes less 4 %.
    EXPECT_EQ(base->getResource(res::rtEnergy), 50000 - 294);
    // 120 s less 4 % is 115.2 s, held as 115 whole seconds. After 114 steps one second is
    // therefore left and the level is still 0.
    EXPECT_EQ(storage->getUpgradeTime(), 115);

    step(base, 114);
    EXPECT_EQ(storage->getLevel(), 0);
    EXPECT_EQ(storage->getUpgradeRemainedTime(), 1);
    // Empties the list so that the calls compared below belong to the final second alone.
    scripts.take();
    step(base, 1);
    EXPECT_EQ(storage->getLevel(), 1);
    EXPECT_FALSE(storage->isUpgrading());
    // The base starts with 40 experience. The square root of 120 is 10.95 and the fraction is
    // dropped, leaving 10.
    EXPECT_EQ(base->getExp(), 40 + 10) << "the square root of the configured 120 s";
    EXPECT_EQ(scripts.take(), (Strings{"onExpChanged", "onUpgradeComplete 101", "onDronesStateChanged"}));
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 2);
    EXPECT_TRUE(takeActions().empty()) << "completion by time sends nothing";
    base->stop();
    EXPECT_TRUE(asserts.take().empty());
}

// Cancelling an upgrade of a standing building keeps the building and its level, frees the drone
// and returns part of the price.
TEST_F(UpgradesTest, CancelRefundsThePriceOfTheMomentAtTheRestorePercent) {
    ScriptHandler scripts;
    // Two pods give 10 % off; the level-2 step costs 1000 energy.
    setLevelValue(ctAdvisorPremium, "drones", 2, "build_cost_decrease_percent", 10);
    // Index 2 holds the step that leads from level 2 to level 3, the one the storage below is
    // about to take.
    setLevelValue(ctBuildings, "titan_storage", 2, "cost", 1000);
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(3);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 60, 60);
    builder::addBuild(answer, Building::btDronPod, 11, 1, 63, 60);
    builder::addBuild(answer, Building::btTitanStorage, 20, 2, 10, 10);
    builder::addStored(builder::addBuild(answer, Building::btEnergyStorage, 21, 5, 17, 10),
                       game_logic::resources::ENERGY, 5000);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());
    Building* storage = base->getBuildingByUID(20);

    // 1000 less 10 % is 900, so the 5000 energy held drops to 4100.
    ASSERT_TRUE(storage->startUpgrade());
    EXPECT_EQ(base->getResource(res::rtEnergy), 4100);
    ASSERT_TRUE(storage->cancelUpgrade());
    EXPECT_EQ(base->getResource(res::rtEnergy), 4550) << "half of 900 back";
    EXPECT_EQ(storage->getLevel(), 2);
    EXPECT_FALSE(storage->isUpgrading());
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 2);
    EXPECT_EQ(actionNames(takeActions()), (Strings{"building_upgrade_start", "building_upgrade_cancel"}));
    const Strings heard = scripts.take();
    // Just the last call is compared: the cancel is heard once the other changes have been told.
    EXPECT_EQ(heard.back(), "onUpgradeCancel 20");

    // The refund is priced when it is given: the bonus changed meanwhile.
    ASSERT_TRUE(storage->startUpgrade());
    setLevelValue(ctAdvisorPremium, "drones", 2, "build_cost_decrease_percent", 0);
    // Starting took 900 again, leaving 3650. With the bonus now 0 the price counts as 1000 and
    // half of it, 500, comes back, giving 4150. The refund does not remember what was paid.
    ASSERT_TRUE(storage->cancelUpgrade());
    EXPECT_EQ(base->getResource(res::rtEnergy), 4550 - 900 + 500);
    // With no process left, a second cancel is refused and raises an assertion, unlike a speed-up,
    // which is refused without one.
    EXPECT_FALSE(storage->cancelUpgrade());
    EXPECT_EQ(asserts.take(), Texts{"mUpgradeProcess"});
}

// A cancelled first construction has no earlier level to fall back to, so the building disappears
// from the base. What was paid in crystals comes back at the same restore percent as other
// resources: half of 250 is 125.
TEST_F(UpgradesTest, CancellingACrystalBoughtConstructionRemovesIt) {
    struct Case {
        int32_t restorePercent;
        int32_t crystalsBack;
    };
    // Each case loads its own base after setting the percent, so both begin again with 1200
    // crystals and two pods.
    for (const Case c : {Case{0, 0}, Case{50, 125}}) {
        ScriptHandler scripts;
        setDocumentInt(ctResources, "cancelResourceRestorePercent", c.restorePercent);
        StarBase* base = loadBase(2);
        base->setListener(scripts.makeListener());
        Building* pod = base->createBuilding(Building::btDronPod, Vec2(40, 40));
        ASSERT_NE(pod, nullptr);
        EXPECT_EQ(base->getCrystals(), 1200 - 250) << "the third pod costs 250 crystals";
        // The UID is copied before the cancel, which removes the building. The pod pointer must
        // not be used after that point.
        const int32_t uid = pod->getUID();
        scripts.take();
        ASSERT_TRUE(pod->cancelUpgrade());
        EXPECT_EQ(base->getBuildingByUID(uid), nullptr);
        EXPECT_EQ(base->getCrystals(), 950 + c.crystalsBack);
        Strings expected;
        // With nothing to return, no crystal change is announced at all, so the call is expected
        // just in the 50 percent case.
        if (c.crystalsBack) expected.push_back("onCrystalsChange 125 building for crystals cancel");
        expected.push_back("onUpgradeCancel " + std::to_string(uid));
        Strings heard = scripts.take();
        // The drone calls are taken out before comparing, so this test fixes the order of the
        // refund and the cancel but not the place of the drone changes.
        heard.erase(std::remove(heard.begin(), heard.end(), "onDronesStateChanged"), heard.end());
        EXPECT_EQ(heard, expected);
        EXPECT_TRUE(asserts.take().empty());
    }
}

// A step with zero build time runs start and completion within one call, so the caller gets the
// building back already finished and no process is left to update.
TEST_F(UpgradesTest, AStepOfNoTimeCompletesInsideItsStart) {
    ScriptHandler scripts;
    StarBase* base = loadBase(1);
    base->setListener(scripts.makeListener());
    Building* wall = base->createBuilding(Building::btWall, Vec2(20, 20));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getLevel(), 1) << "walls are built in no time";
    scripts.take();
    // The base has a single drone. This start can succeed only because the construction above has
    // already given it back.
    ASSERT_TRUE(wall->startUpgrade());
    EXPECT_EQ(wall->getLevel(), 2);
    EXPECT_FALSE(wall->isUpgrading());
    // The drone state is heard twice, once when the drone is taken and once when it is released,
    // with the payment and the completion between them.
    EXPECT_EQ(scripts.take(), (Strings{"onDronesStateChanged", "onChangeResourcesCount", "onUpgradeComplete 101",
                                       "onDronesStateChanged"}));
    EXPECT_EQ(base->getProcessesCount(), 0);
    EXPECT_EQ(base->getResource(res::rtTitan), 100000 - 49 - 198) << "1 % off for one pod";
    EXPECT_TRUE(asserts.take().empty());
}

// The instant upgrade needs neither a drone nor the full price. It spends what is held and turns
// the missing resource and the build time into crystals.
TEST_F(UpgradesTest, InstantUpgradePaysTheShortfallAndTheTimeInCrystals) {
    // The headquarters step 1 -> 2 set to 1000 titan and 2 hours; the base holds 300 titan and has no pod.
    setLevelValue(ctBuildings, "headquarters", 1, "cost", 1000);
    setLevelText(ctBuildings, "headquarters", 1, "build_time", "2h");
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addStored(answer.mutable_star_base()->mutable_builds(0), game_logic::resources::TITAN, 300);
    StarBase* base = load(answer);
    Building* hq = base->getBuildingByUID(1);
    EXPECT_FALSE(hq->canUpgrade(true)) << "no drone and too little titan";
    // Allowed although the ordinary test above fails, since neither obstacle counts for the
    // instant way.
    ASSERT_TRUE(hq->canUpgradeInstantly());
    // 30 for two hours, 4 for 700 titan (100 -> 1 and 1000 -> 5 crystals: 225 titan per crystal).
    EXPECT_EQ(hq->getNumCrystalsForUpgradeInstantly(), 34);
    // The 700 titan missing lie between the two price points, so they cost 1 + (700 - 100) / 225 =
    // 3.67, taken as 4. With 30 for the time that makes 34, and the 300 titan held are spent as
    // well.
    ASSERT_TRUE(hq->upgradeInstantly(true));
    EXPECT_EQ(hq->getLevel(), 2);
    EXPECT_EQ(base->getResource(res::rtTitan), 0);
    EXPECT_EQ(base->getCrystals(), 1200 - 34);
    EXPECT_EQ(base->getExp(), 40 + 84) << "the square root of 7200 s";
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"building_upgrade_instantly"});
    // The crystal price goes to the server beside the building's UID.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 34}));
    EXPECT_EQ(base->getProcessesCount(), 0);

    // With no crystals left the next instant upgrade is refused, and the refusal is recorded as a
    // failed "can" assertion.
    base->getPlayerInfo().setCrystals(0);
    EXPECT_FALSE(hq->upgradeInstantly(true));
    EXPECT_EQ(asserts.take(), Texts{"can"});
}

// Both ways of completing must tell the scripts in the same order: experience first, then the
// completion, then the mission progress that the completion brings about.
TEST_F(UpgradesTest, CompletionIsHeardBeforeTheProgressHooks) {
    struct Case {
        const char* way;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        bool (*complete)(Building*);
    };
    const Case cases[] = {
        {"by its process", [](Building* b) { return b->startUpgrade() && b->finishUpgradeWithoutAction(); }},
        {"instantly", [](Building* b) { return b->upgradeInstantly(true); }},
    };
    for (const Case& c : cases) {
        ScriptHandler scripts;
        // Headquarters level 5 lets the level-5 storage take its next step, and the one pod
        // supplies the drone that the first case needs.
        ProfileData answer = baseAnswer(1, 50000, 5);
        addBuildMission(answer);
        StarBase* base = load(answer);
        base->setListener(scripts.makeListener());
        ASSERT_TRUE(c.complete(base->getBuildingByUID(20))) << c.way;
        const Strings heard = scripts.take();
        // Gives the first place where a call was heard, or the end if it was not. Comparing two
        // places compares their order. A missing completion still fails, because the end cannot
        // come before the mission call.
        const auto at = [&heard](const char* call) { return std::find(heard.begin(), heard.end(), call); };
        ASSERT_NE(at("onMissionStateChanged 1"), heard.end()) << c.way;
        EXPECT_LT(at("onExpChanged"), at("onUpgradeComplete 20")) << c.way;
        EXPECT_LT(at("onUpgradeComplete 20"), at("onMissionStateChanged 1")) << c.way;
        // The base is released while the script handler of this turn is still alive, and the next
        // case then loads a new one.
        gameAPI::profile::releaseStarBase();
    }
    EXPECT_TRUE(asserts.take().empty());
}

// The instant upgrade in its steps: all of the resource held is spent, none held included, then the crystals,
// the level with its experience, the completion, the progress hooks, and last the action.
TEST_F(UpgradesTest, TheInstantUpgradeRunsItsStepsInOrder) {
    setLevelValue(ctBuildings, "headquarters", 1, "cost", 1000);
    setLevelText(ctBuildings, "headquarters", 1, "build_time", "2h");
    ScriptHandler scripts;
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    addBuildMission(answer);
    StarBase* base = load(answer);
    base->setListener(scripts.makeListener());
    takeActions();
    Building* hq = base->getBuildingByUID(1);
    // Holding no titan at all is the point of this setup: the resource change must be heard even
    // when nothing could be spent.
    ASSERT_EQ(base->getResource(res::rtTitan), 0);
    // Read before the upgrade, since afterwards the building would be asked about its next step.
    // The listener hears the price as a negative amount.
    const int32_t price = hq->getNumCrystalsForUpgradeInstantly();
    ASSERT_TRUE(hq->upgradeInstantly(true));
    EXPECT_EQ(scripts.take(), (Strings{"onChangeResourcesCount",
                                       "onCrystalsChange " + std::to_string(-price) + " building upgrade instantly",
                                       "onExpChanged", "onUpgradeComplete 1", "onMissionStateChanged 1"}));
    EXPECT_EQ(actionNames(takeActions()), Strings{"building_upgrade_instantly"});
    EXPECT_TRUE(asserts.take().empty());
}

// Short upgrades finish for nothing and longer ones for the price of their remaining time. The
// free limit of 30 is in minutes, which covers the 18-minute step below.
TEST_F(UpgradesTest, FinishingForCrystals) {
    ScriptHandler scripts;
    setDocumentInt(ctResources, "freeTimeForUpgradingBuildingAndShip", 30);
    StarBase* base = loadBase(2, 50000, 5);
    base->setListener(scripts.makeListener());
    // Level 2 -> 3 of a titan storage takes 18 minutes: free to finish.
    Building* storage = base->createBuilding(Building::btTitanStorage, Vec2(12, 30));
    ASSERT_NE(storage, nullptr);
    // Finishes the construction, then the step from 1 to 2, so that the third start is the step
    // from 2 to 3. These must be free as well, because the crystals are later checked against the
    // full 1200.
    ASSERT_TRUE(storage->finishUpgrade());
    ASSERT_TRUE(storage->startUpgrade());
    ASSERT_TRUE(storage->finishUpgrade());
    ASSERT_TRUE(storage->startUpgrade());
    EXPECT_EQ(storage->getNumCrystalsForFinishUpgrade(), 0);
    scripts.take();
    takeActions();
    ASSERT_TRUE(storage->finishUpgrade());
    EXPECT_EQ(storage->getLevel(), 3);
    EXPECT_EQ(actionNames(takeActions()), Strings{"building_upgrade_finish_now"});
    Strings heard = scripts.take();
    // A free finish is still announced as a crystal change, of 0, and still sends its action.
    EXPECT_EQ(heard.back(), "onCrystalsChange 0 finish Upgrade");

    // The headquarters step 5 -> 6 takes 6 h less 4 %: its remaining time is priced.
    Building* hq = base->getBuildingByUID(1);
    ASSERT_TRUE(hq->startUpgrade());
    // 6 h is 21600 s, and less 4 % it is 20736 s. The price is worked out from the remaining time
    // by the shared function, not written as a number, so the test follows the configured price
    // points.
    const int32_t price = res::getNumCrystalsForTime(static_cast<int32_t>(hq->getUpgradeRemainedTime()));
    EXPECT_EQ(hq->getNumCrystalsForFinishUpgrade(), price);
    EXPECT_GT(price, 0);
    ASSERT_TRUE(hq->finishUpgrade());
    EXPECT_EQ(base->getCrystals(), 1200 - price);
    // -1 means that there is nothing to finish, as distinct from 0, a finish that costs nothing.
    // Asking raises no assertion, but trying to finish in this state does.
    EXPECT_EQ(hq->getNumCrystalsForFinishUpgrade(), -1) << "not upgrading";
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_FALSE(hq->finishUpgrade());
    EXPECT_EQ(asserts.take(), Texts{"canFinish"});
}

// Covers taking time off a running upgrade and finishing one without telling the server.
TEST_F(UpgradesTest, SpeedUpAndFinishingWithoutAction) {
    StarBase* base = loadBase(2, 50000, 5);
    Building* hq = base->getBuildingByUID(1);
    // With no upgrade running both calls return false and leave the level alone, without raising
    // an assertion.
    EXPECT_FALSE(hq->forceUpgrade(600)) << "not upgrading";
    EXPECT_FALSE(hq->finishUpgradeWithoutAction());
    EXPECT_EQ(hq->getLevel(), 5);
    EXPECT_TRUE(asserts.take().empty());

    ASSERT_TRUE(hq->startUpgrade());
    const float total = hq->getUpgradeRemainedTime();
    takeActions();
    ASSERT_TRUE(hq->forceUpgrade(600));
    // The clock does not move between the two readings, so the difference is exactly the 600 s
    // taken off.
    EXPECT_EQ(hq->getUpgradeRemainedTime(), total - 600);
    const std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"building_upgrade_force"});
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 600}));
    // The whole original time is given although 600 s of it are already gone, so the speed-up
    // overshoots the end by 600 s. The upgrade completes within the call and leaves no process
    // behind.
    ASSERT_TRUE(hq->forceUpgrade(static_cast<int32_t>(total)));
    EXPECT_EQ(hq->getLevel(), 6) << "a speed-up past the end completes";
    EXPECT_EQ(base->getProcessesCount(), 0);
    takeActions();

    ASSERT_TRUE(hq->startUpgrade());
    ASSERT_TRUE(hq->finishUpgradeWithoutAction());
    EXPECT_EQ(hq->getLevel(), 7);
    // Just the start is in the list: the finish changes the level here but sends no action.
    EXPECT_EQ(actionNames(takeActions()), Strings{"building_upgrade_start"});
    EXPECT_TRUE(asserts.take().empty());
}

// Checks the conditions that block an upgrade: headquarters level, an upgrade already running and
// no free drone.
TEST_F(UpgradesTest, UpgradeTests) {
    StarBase* base = loadBase(1, 50000, 2);
    Building* hq = base->getBuildingByUID(1);
    Building* storage = base->getBuildingByUID(21);
    EXPECT_TRUE(hq->isHqLevelEnoughForUpgrade()) << "the headquarters never fails it";
    EXPECT_FALSE(storage->isHqLevelEnoughForUpgrade()) << "its level-5 step needs headquarters level 5";
    EXPECT_FALSE(storage->canUpgrade(false));
    // Takes the only drone of the base, which is what makes the wall below fail even though its
    // build time is zero.
    ASSERT_TRUE(hq->startUpgrade());
    EXPECT_FALSE(hq->canUpgrade(false)) << "already upgrading";
    // A refused creation returns null and records the failed upgrade check as an assertion.
    Building* wall = base->createBuilding(Building::btWall, Vec2(20, 20));
    ASSERT_EQ(wall, nullptr) << "no free drone";
    EXPECT_EQ(asserts.take(), Texts{"building->canUpgrade(true)"});
}

// The platform is loaded at level 0 with its construction already running, so finishing it is its
// first completion, and that is when the boost appears.
TEST_F(UpgradesTest, TheHelicopterPlatformGetsItsBoostOnCompletion) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    answer.mutable_star_base()->mutable_builds(0)->set_level(5);
    builder::addUpgrade(builder::addBuild(answer, Building::btHelicopterPlatform, 40, 0, 30, 30), 0, 600, 0);
    StarBase* base = load(answer);
    takeActions();
    Building* helipad = base->getBuildingByUID(40);
    ASSERT_TRUE(helipad->finishUpgradeWithoutAction());
    EXPECT_EQ(helipad->getLevel(), 1);
    const MiniBoost* boost = base->getMiniBoosts().findBoost(MiniBoost::makeKey(MiniBoost::mbpHelicopters, -1));
    ASSERT_NE(boost, nullptr);
    // 12 h is 43200 s. The end counts from the server's start time because this test does not
    // advance the clock.
    EXPECT_EQ(boost->getEndTime(), static_cast<uint32_t>(kServerStart + 12 * 3600));
    EXPECT_TRUE(takeActions().empty()) << "the helicopters boost is never sent";
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
