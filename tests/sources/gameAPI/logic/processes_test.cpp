// Processes: prices of finishing at once, loading, the kinds that cannot be cancelled, the full list, and the
// star base's walk over its processes.

#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"
#include "sources/gameAPI/logic/processes/MercenariesTimeProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/protocol/proto/resources.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Process;

// The tests describe a base as a server answer, load it, step it with update and read the
// processes back through their buildings or the base's list. Failed engine asserts are collected
// instead of stopping the run; asserts.take() returns and empties the collection, so a test that
// provokes one must take it before the closing check that none is left.
class ProcessesTest : public StarBaseTest {};

// One row of the price table. passed and total are the seconds the upgrade is loaded with,
// extraElapsed is a further step given to the loaded process, and crystals is the expected price,
// where 0 means free and -1 means there is nothing to sell.
struct PriceCase {
    const char* what;
    uint32_t passed;
    uint32_t total;
    float extraElapsed;
    int32_t crystals;
};

// The first two rows both have 10 s left (240 - 230 and 3600 - 3590), yet one is free and the
// other costs 1 crystal: the upgrade's whole length decides whether it is free, not the time
// remaining.
TEST_F(ProcessesTest, PriceOfFinishingAtOnce) {
    // Sample prices: 1 crystal up to a minute, 20 an hour; upgrades of 5 minutes or less are free.
    const PriceCase cases[] = {
        {"short upgrade is free", 230, 240, 0, 0},
        {"long upgrade pays its 10 s left", 3590, 3600, 0, 1},
        {"half an hour left", 1800, 3600, 0, 10},
        {"less than a whole second left", 3599, 3600, 0.4f, -1},
        {"nothing left", 3600, 3600, 0, -1},
    };
    for (const PriceCase& c : cases) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), c.passed, c.total, 0);
        StarBase* base = load(answer);
        Process* process = base->getBuildingByUID(50)->getUpgradeProcess();
        ASSERT_NE(process, nullptr) << c.what;
        // In the fourth row this step matters: 3600 - 3599 - 0.4 leaves 0.6 s, under a whole
        // second, and the price turns from a number of crystals into -1.
        process->update(c.extraElapsed);
        // The price is compared just for rows loaded with time left; the finished row checks that
        // the upgrade still exists after loading and takes a step.
        if (c.passed < c.total) EXPECT_EQ(process->getNumCrystalsForFinish(), c.crystals) << c.what;
    }
    EXPECT_TRUE(asserts.take().empty());
}

// This process keeps an end time on the server's clock instead of counting elapsed seconds, so
// moving the end time is enough to change what remains. The base is never stepped here; the test
// drives the process itself.
TEST_F(ProcessesTest, MercenariesCooldownCountsDownFromItsEndTime) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btStarPort, 40, 1, 10, 10);
    StarBase* base = load(answer);
    auto* port = static_cast<gameAPI::StarPort*>(base->getBuildingByUID(40));
    auto* cooldown = static_cast<gameAPI::MercenariesTimeProcess*>(Process::create(Process::tMercTime, base, port));
    ASSERT_NE(cooldown, nullptr);
    EXPECT_STREQ(Process::getTypeName(cooldown), "MercTime");
    cooldown->setEndTime(kServerStart + 1800);
    EXPECT_NEAR(cooldown->getRemainedTime(), 1800, 1);
    // 1800 s left costs 10, the same as the half hour of an upgrade in the price table.
    EXPECT_EQ(cooldown->getNumCrystalsForFinish(), 10);
    EXPECT_FALSE(cooldown->cancel());
    // An end 10 s in the past reads as 0 remaining, not as -10.
    cooldown->setEndTime(kServerStart - 10);
    EXPECT_EQ(cooldown->getRemainedTime(), 0);
    EXPECT_FALSE(cooldown->update(0)) << "a cooldown whose end has passed completes at the next step";
    // update returned false to say the process is done, but does not remove it. Ending its life
    // takes it off the base's list, as the count below shows.
    lifetime::end(cooldown);
    EXPECT_EQ(base->getProcessesCount(), 0);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ProcessesTest, LoadedUpgradeCompletesAtTheFirstStepAndFreesItsDrone) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 40, 40);
    // The last three arguments are seconds passed, total seconds and the UID of the drone at work.
    // 100 of 60 s is already overdue, while the second upgrade, 10 of 600 s with drone 0, keeps
    // running without one.
    builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), 100, 60, 10);
    builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 51, 2, 16, 10), 10, 600, 0);
    StarBase* base = load(answer);
    Building* done = base->getBuildingByUID(50);
    EXPECT_TRUE(done->hasDrone());
    EXPECT_EQ(done->droneUID(), 10);
    // The single pod, UID 10, serves building 50, so no drone is free. Loading alone completes
    // nothing, even for an overdue upgrade.
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 0);
    EXPECT_FALSE(base->getBuildingByUID(51)->hasDrone()) << "a loaded upgrade without a drone holds none";

    // The step completes building 50 alone: level 2 becomes 3, its drone is freed, and the one
    // process left is that of building 51.
    base->update(1.0f);
    EXPECT_EQ(done->getLevel(), 3);
    EXPECT_EQ(done->getUpgradeProcess(), nullptr);
    EXPECT_EQ(done->droneUID(), -1);
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1);
    EXPECT_EQ(base->getProcessesCount(), 1);
    EXPECT_TRUE(asserts.take().empty());
}

// Cancelling works in two stages. The drone is free at once, but the stopped process stays in the
// base's list until the next step takes it out, so code that counts processes right after a cancel
// still sees it.
TEST_F(ProcessesTest, CancelledUpgradeStopsAndLeavesAtTheNextStep) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 40, 40);
    builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), 10, 600, 10);
    StarBase* base = load(answer);
    Building* tower = base->getBuildingByUID(50);
    Process* upgrade = tower->getUpgradeProcess();
    EXPECT_TRUE(upgrade->cancel());
    EXPECT_EQ(tower->droneUID(), -1) << "a stopped process names no drone";
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1);
    EXPECT_EQ(base->getProcessesCount(), 1);
    base->update(1.0f);
    EXPECT_EQ(base->getProcessesCount(), 0);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ProcessesTest, KindsThatCannotBeCancelled) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btTitanMine, 30, 2, 10, 10);
    builder::addBuild(answer, Building::btAtomicCavalry, 60, 1, 20, 10)
        ->mutable_limited_time_process()->mutable_process_data()->set_total_time(3600);
    // Index 2 is the cavalry: the answer starts with one building at 0 and the mine took 1.
    auto& build = *answer.mutable_star_base()->mutable_builds(2)->mutable_limited_time_process()->mutable_process_data();
    build.set_passed_time(0);
    build.set_value_4(0);
    StarBase* base = load(answer);
    ASSERT_EQ(base->getProcessesCount(), 2);
    Process* mining = base->getProcess(0);
    Process* lifetime = base->getBuildingByUID(60)->getLimitedTimeProcess();
    EXPECT_EQ(mining->getType(), Process::tMining);
    // Both kinds refuse with false, but mining also raises an assert, while the limited lifetime
    // refuses silently, as the empty collection at the end shows.
    EXPECT_FALSE(mining->cancel());
    EXPECT_EQ(asserts.take(), Texts{"!\"WTF!? Can't cancel mining process!\""});
    EXPECT_FALSE(mining->finishNow());
    EXPECT_FALSE(lifetime->cancel());
    EXPECT_FALSE(lifetime->isFinished());
    EXPECT_EQ(base->getBuildingByUID(60)->getRemainedLimitedTime(), 3600);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ProcessesTest, AFullListRefusesTheProcessWithoutLosingIt) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btAtomicCavalry, 60, 1, 10, 10);
    StarBase* base = load(answer);
    Building* cavalry = base->getBuildingByUID(60);
    // One building may own many processes of the same kind, so a single cavalry is enough to fill
    // the list.
    for (uint32_t i = 0; i < StarBase::kMaxProcesses; ++i)
        ASSERT_NE(Process::create(Process::tLimitedTime, base, cavalry), nullptr);
    EXPECT_TRUE(asserts.take().empty());
    // One process over the limit gives nullptr and an assert, and the count stays at the maximum.
    // The assert's other two conditions refuse a null process and one already listed.
    EXPECT_EQ(Process::create(Process::tLimitedTime, base, cavalry), nullptr);
    EXPECT_EQ(asserts.take(), Texts{"process && mProcesses.find(process) < 0 && mProcesses.canAdd()"});
    EXPECT_EQ(base->getProcessesCount(), static_cast<int32_t>(StarBase::kMaxProcesses));
    // The teardown frees the 128; the refused one was freed at once (LeakSanitizer watches).
}

TEST_F(ProcessesTest, RefusedKindsAndOwners) {
    StarBase* base = load(builder::answerForMode(gameAPI::modeOwn));
    Building* hq = base->getBuildingByUID(1);
    EXPECT_EQ(Process::create(Process::tUpgrade, nullptr, hq), nullptr);
    EXPECT_EQ(Process::create(Process::numProcessTypes, base, hq), nullptr);
    EXPECT_EQ(Process::create(Process::tUpgrade, base, nullptr), nullptr);
    EXPECT_EQ(Process::create(Process::tRemoveGarbage, base, hq), nullptr);
    EXPECT_EQ(Process::create(Process::tMining, base, hq), nullptr) << "only a mine mines";
    // Each of the five calls raises exactly one assert, in call order. A missing base is caught
    // first by a check of its own, then a type out of range and a missing owner share one, and a
    // kind that does not suit its owner ends as an unknown type.
    EXPECT_EQ(asserts.take(), (Texts{"starBase", "type < numProcessTypes && owner && starBase",
                                     "type < numProcessTypes && owner && starBase", "!\"Unknown process type!\"",
                                     "!\"Unknown process type!\""}));
    EXPECT_STREQ(Process::getTypeName(nullptr), "InvalidType");
    EXPECT_EQ(base->getProcessesCount(), 0);
}

TEST_F(ProcessesTest, StepWalkSkipsProcessesRemovedByAnEarlierOne) {
    // A limited-time building whose lifetime ends this step, with its construction appended after it: the
    // building goes and takes the construction with it before the walk reaches it.
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addBuild(answer, Building::btDronPod, 10, 1, 40, 40);
    auto* lifetime = builder::addBuild(answer, Building::btAtomicCavalry, 60, 0, 20, 10)
                         ->mutable_limited_time_process()->mutable_process_data();
    lifetime->set_passed_time(100);
    lifetime->set_total_time(100);
    lifetime->set_value_4(0);
    builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), 0, 600, 0);
    // The raised first building and the 50000 titan in storage prepare for startUpgrade below;
    // without a started construction there would be nothing for the expiring building to take
    // along.
    answer.mutable_star_base()->mutable_builds(0)->set_level(4);
    builder::addStored(builder::addBuild(answer, Building::btTitanStorage, 20, 5, 30, 30), game_logic::resources::TITAN,
                       50000);
    StarBase* base = load(answer);
    Building* cavalry = base->getBuildingByUID(60);
    ASSERT_TRUE(cavalry->startUpgrade());
    ASSERT_EQ(base->getProcessesCount(), 3);
    // The order is what the test depends on: the expiring lifetime comes first, the tower's
    // upgrade next and the construction last, so the walk removes an entry it has not reached yet.
    ASSERT_EQ(base->getProcess(2), cavalry->getUpgradeProcess());
    Process* towerUpgrade = base->getBuildingByUID(50)->getUpgradeProcess();
    const float before = static_cast<gameAPI::UpgradeProcess*>(towerUpgrade)->getElapsed();

    base->update(1.0f);
    EXPECT_EQ(base->getBuildingByUID(60), nullptr) << "expired";
    EXPECT_EQ(base->getProcessesCount(), 1);
    // Both cavalry processes are gone and the tower's upgrade, the same object as before, has
    // moved to the front of the list.
    EXPECT_EQ(base->getProcess(0), towerUpgrade);
    EXPECT_GE(static_cast<gameAPI::UpgradeProcess*>(towerUpgrade)->getElapsed(), before);
    EXPECT_EQ(base->getDrones().getFreeDronesCount(), 1) << "the removed construction gave its drone back";
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ProcessesTest, TimeAwayIsCaughtUpInOneStep) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), 0, 600, 0);
    StarBase* base = load(answer);
    ASSERT_TRUE(base->start());
    auto* upgrade = static_cast<gameAPI::UpgradeProcess*>(base->getBuildingByUID(50)->getUpgradeProcess());
    mClock.advanceMs(300000);
    // The clock moved 300 s while the step says 1 s, and the upgrade gains 300: a started base
    // follows the clock, not the length of the step.
    base->update(1.0f);
    EXPECT_NEAR(upgrade->getElapsed(), 300, 0.01);
    mClock.advanceMs(1000);
    vary::setQueueSpeed(game_queues::kGameAPIQueue, 2.0f);
    // One second on the clock at double speed adds 2 s, from 300 to 302.
    base->update(2.0f);
    EXPECT_NEAR(upgrade->getElapsed(), 302, 0.01) << "a faster queue runs the processes faster";
    mClock.advanceMs(299000);
    // 299 s at double speed add 598 s, well past the total of 600, so the upgrade completes in
    // this step.
    base->update(2.0f);
    EXPECT_EQ(base->getBuildingByUID(50)->getLevel(), 3);
    EXPECT_EQ(base->getProcessesCount(), 0);
    base->stop();
    EXPECT_TRUE(asserts.take().empty());
}

// The same overdue upgrade, 100 of 60 s, would complete at the first step of an own base. In these
// modes the step leaves both the level and the process as they were loaded.
TEST_F(ProcessesTest, OtherModesShowProcessesAsLoaded) {
    for (gameAPI::StarBaseMode mode : {gameAPI::modeGuest, gameAPI::modeAttack, gameAPI::modeReplay}) {
        ProfileData answer = builder::answerForMode(mode);
        builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), 100, 60, 0);
        StarBase* base = load(answer);
        base->update(1.0f);
        EXPECT_EQ(base->getBuildingByUID(50)->getLevel(), 2) << StarBase::getModeName(mode);
        EXPECT_EQ(base->getProcessesCount(), 1);
    }
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test
