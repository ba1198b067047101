// What a script that ends an object from that object's own callback leaves behind: the end happens once, and
// what was paid, refunded, queued and told is what happened, once.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/actions/script_changes.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/payments/payments_observer.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "tests/sources/gameAPI/logic/model_callbacks_rig.h"
#include "tests/support/log_capture.h"

namespace star_base_test {
namespace {

using Strings = std::vector<std::string>;

// The cast is unchecked, so the building stored under kPortUID must be a star port. A null lookup
// stays null through the cast.
gameAPI::StarPort* port(StarBase* base) { return static_cast<gameAPI::StarPort*>(byUIDOf(base, kPortUID)); }

// The operations that closed with a payment neither completed nor refunded.
Strings& unbalanced() {
    // The observer's lambdas capture nothing and reach the list through this function. It lives on
    // from test to test, so SetUp empties it.
    static Strings names;
    return names;
}

// The refunds the storages' room held short: the operation and the titan not stored.
Strings& capped() {
    static Strings lines;
    return lines;
}

// The scripts' own grant through their rows' model side, as the ending script makes it before its planned end: titan (-1 fills
// the storages) and crystals.
int scriptGrant(lua_State* L) {
    // The base is looked up at the moment of the call, so the grant goes to whatever base the
    // profile holds then. Returning 0 tells Lua that there are no results.
    StarBase* base = gameAPI::profile::getStarBase();
    const auto titan = static_cast<int32_t>(luaL_checkinteger(L, 1));
    const auto crystals = static_cast<int32_t>(luaL_checkinteger(L, 2));
    if (!base) return 0;
    // A negative amount is turned into the room free right now. Called after a price was paid,
    // that room includes the space the price has just vacated, which leaves a later refund nowhere
    // to go.
    script_changes::addResource(*base, gameAPI::resources::rtTitan,
                                titan < 0 ? base->getResourceFreeSpace(gameAPI::resources::rtTitan) : titan);
    script_changes::addCrystals(*base, crystals, "script grant");
    return 0;
}

// Watches the payments beside the scripts' calls and the sent actions. A test loads a base with
// loadQuiet(), plans the script's end, runs one operation, compares what was told, sent and paid,
// and closes with stepAndSweep(). Pointers to ended objects may be used up to that sweep, which
// frees them.
class ModelCallbacksResultsTest : public ModelCallbacksTest {
protected:
    void SetUp() override {
        ModelCallbacksTest::SetUp();
        unbalanced().clear();
        capped().clear();
        // The observer goes in after the lists are emptied, so an operation from an earlier test
        // cannot show up here.
        payments_observer::install(
            {[](const char* operation, const int64_t(&)[payments::numCurrencies]) { unbalanced().push_back(operation); },
             [](const char* operation, const int64_t(&notStored)[payments::numCurrencies]) {
                 // The line reads as the operation and a number, as in "building upgrade instantly
                 // 50". Titan is the one currency kept; shortfalls in the others are not recorded.
                 capped().push_back(std::string(operation) + " " + std::to_string(notStored[payments::cTitan]));
             }});
    }
    void TearDown() override {
        // Taken out before the base fixture's teardown, so payments that close while it runs are
        // not recorded.
        payments_observer::remove();
        ModelCallbacksTest::TearDown();
    }
    // Loading makes calls and may raise assertions of its own. They are read and dropped here, so
    // the next heard(), takeActions() and asserts.take() show what the case itself caused.
    StarBase* loadQuiet(const std::function<void(ProfileData&)>& more = nullptr) {
        StarBase* base = loadBase(more);
        heard();
        takeActions();
        asserts.take();
        return base;
    }
    // Adds up comparisons, each worth 0 or 1. The owner is dereferenced unchecked, so a process
    // without one must not be in the base's list.
    static int32_t processesOf(const StarBase* base, uint32_t owner) {
        int32_t n = 0;
        for (int32_t i = 0; i < base->getProcessesCount(); ++i)
            n += base->getProcess(i)->getOwner()->getUID() == static_cast<int32_t>(owner);
        return n;
    }
    // After the case: every payment was completed or given back, the base steps, and everything buried is freed.
    void stepAndSweep(StarBase* base) {
        // The message part is evaluated when the expectation fails, and it fails just when the
        // list has an entry, so front() does not meet an empty list.
        EXPECT_TRUE(unbalanced().empty()) << unbalanced().front();
        unbalanced().clear();
        // The order matters: the first steps run while ended objects are still allocated, the
        // sweep frees them, and the last step would touch freed memory if a list or process still
        // pointed at one. The assertions are read last to cover all of it.
        step(base, 3);
        graveyard::sweep();
        step(base, 1);
        EXPECT_TRUE(asserts.take().empty());
    }
};

// The script sells the decoration again from inside its own onDecorationSold, and the test sells
// it once more from outside. Neither may add a refund, a notice or an action.
TEST_F(ModelCallbacksResultsTest, ADecorationSoldAgainFromItsOwnCallIsSoldOnce) {
    // This rate and the division by two in the refund below belong together; changing one means
    // changing the other.
    setDocumentInt(ctResources, "cancelResourceRestorePercent", 50);
    StarBase* base = loadQuiet();
    const int32_t refund = Decoration::getInfo_costCrystalsCount(Decoration::dtFlagUSA) / 2;
    // Both rounds share one base. The rig gives it two decorations, so the first round sells one,
    // the second removes the other, and the count ends at 0.
    for (const char* operation : {"sell", "remove"}) {
        SCOPED_TRACE(operation);
        const int32_t crystals = base->getCrystals();
        Decoration* decoration = base->getDecoration(0);
        const int32_t uid = decoration->getUID();
        plan("onDecorationSold", "own");
        EXPECT_TRUE(std::string(operation) == "sell" ? decoration->sell() : decoration->remove());
        // The pointer outlives the sale because ended objects wait for the sweep, so the repeated
        // call can be made on it directly.
        EXPECT_FALSE(decoration->sell()) << "an ended decoration sells nothing";
        const bool sold = std::string(operation) == "sell";
        // The expected list is exact and ordered: the refund is told before the sale, and a second
        // end would show as an extra line. A removal pays nothing, so it has no crystals line.
        EXPECT_EQ(heard(), sold ? (Strings{"onCrystalsChange " + std::to_string(refund) + " Decor sell",
                                           "onDecorationSold " + std::to_string(uid)})
                                : Strings{"onDecorationSold " + std::to_string(uid)});
        EXPECT_EQ(actionNames(takeActions()), Strings{sold ? "decoration_sell" : "decoration_remove"});
        EXPECT_EQ(base->getCrystals(), crystals + (sold ? refund : 0));
        EXPECT_EQ(base->getDecorationByUID(uid), nullptr);
    }
    EXPECT_EQ(base->getDecorationsCount(), 0);
    stepAndSweep(base);
}

// The scene's "stand" call comes while the object is still being created. The script ends it
// there, so the creating function must answer null instead of handing out an ended object, and the
// price must be back with the player.
TEST_F(ModelCallbacksResultsTest, ANewObjectThatTheScenesCallbacksEndAnswersNilAndCostsNothing) {
    StarBase* base = loadQuiet();
    const int32_t crystals = base->getCrystals();
    plan("stand", "own");
    EXPECT_EQ(base->createDecoration(Decoration::dtFlagRus, Vec2(80, 84)), nullptr);
    EXPECT_EQ(base->getCrystals(), crystals);
    EXPECT_TRUE(takeActions().empty());
    // Two is the number of decorations the rig loads, so the new one has left the list. Its end
    // was still told, once.
    EXPECT_EQ(base->getDecorationsCount(), 2);
    EXPECT_EQ(count(heard(), "onDecorationSold"), 1);

    plan("stand", "own");
    EXPECT_EQ(base->tutor_createDecoration(Decoration::dtFlagRus, Vec2(80, 84)), nullptr);
    EXPECT_TRUE(takeActions().empty());
    EXPECT_EQ(base->getDecorationsCount(), 2);

    plan("stand", "own");
    // What this garbage tells and sends is not checked, just read and dropped below, so that the
    // building's part starts with empty records.
    EXPECT_EQ(base->createGarbage(Garbage::gtAsteroid1, Vec2(80, 80)), nullptr);
    EXPECT_EQ(base->getGarbagesCount(), 2);
    heard();
    takeActions();

    // A building whose scene object its callbacks remove: gone, and nothing more is started for it.
    plan("stand", "own");
    // Compared with the count before and not with zero, because the loaded base runs processes of
    // its own, such as the mercenaries cooldown.
    const int32_t processes = base->getProcessesCount();
    EXPECT_EQ(Building::createNew(Building::btGattlingTower, base, Vec2(44, 60)), nullptr);
    EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 2);
    EXPECT_EQ(base->getProcessesCount(), processes);
    heard();
    takeActions();
    stepAndSweep(base);
}

// Here the building ends after its level was completed, so the operation succeeds: it answers
// true, keeps the price and sends its action. What would follow for a standing building, such as
// the daily rewards' call, must not happen.
TEST_F(ModelCallbacksResultsTest, AnUpgradeWhoseBuildingGoesOnItsCompletionCompletesNothingFurther) {
    struct Case {
        const char* name;
        const char* action;
    };
    for (const Case& c : {Case{"instantly", "building_upgrade_instantly"}, Case{"finish", "building_upgrade_finish_now"}}) {
        SCOPED_TRACE(c.name);
        // A build-or-upgrade mission counts the level that was completed.
        StarBase* base = loadQuiet([](ProfileData& answer) {
            builder::addAllUnlocks(answer.mutable_player_info());
            builder::addMission(answer.mutable_missions(), 1, gameAPI::Missions::dmAnyBuildingBuildOrUpgrade, 0, 3, 0);
        });
        Building* tower = byUIDOf(base, kTowerUID);
        const bool instantly = std::string(c.name) == "instantly";
        // Finishing needs an upgrade under way. Its start is drained from the records, and the
        // price and crystals are read after it, so that the checks below see the cost of finishing
        // alone.
        if (!instantly) {
            ASSERT_TRUE(tower->startUpgrade());
            heard();
            takeActions();
        }
        const int32_t price =
            instantly ? tower->getNumCrystalsForUpgradeInstantly() : tower->getNumCrystalsForFinishUpgrade();
        const int32_t crystals = base->getCrystals();
        plan("onUpgradeComplete", "own");
        EXPECT_TRUE(instantly ? tower->upgradeInstantly(true) : tower->finishUpgrade());
        // The tower pointer was fetched before the end and is used until stepAndSweep(), also to
        // show that an ended tower refuses both operations.
        EXPECT_TRUE(tower->hasEnded());
        EXPECT_EQ(base->getCrystals(), crystals - price) << "paid once";
        EXPECT_EQ(actionNames(takeActions()), Strings{c.action});
        const Strings lines = heard();
        EXPECT_EQ(count(lines, "onUpgradeComplete"), 1);
        EXPECT_EQ(count(lines, "onBuildingExpired"), 1);
        EXPECT_EQ(count(lines, "onDailyRewardsBuildBuilding"), 0);
        // The search starts after the expiry line, so a mission counted before the building ended
        // would not satisfy it.
        EXPECT_EQ(count(ending_script::after(lines, "onBuildingExpired"), "onMissionStateChanged 1"), 1)
            << "counted, though gone";
        EXPECT_EQ(processesOf(base, kTowerUID), 0);
        EXPECT_FALSE(tower->finishUpgrade());
        EXPECT_FALSE(tower->upgradeInstantly(true));
        EXPECT_TRUE(takeActions().empty());
        stepAndSweep(base);
        // The next case loads a base of its own, so this one is let go first.
        gameAPI::profile::releaseStarBase();
    }
}

// An operation whose object its payment's, its drone's or its experience's callbacks end before it was sent
// stops there: what was paid is given back, with the experience it granted, and nothing is completed, told or sent
// for it.
TEST_F(ModelCallbacksResultsTest, AnOperationWhoseObjectGoesBeforeItIsSentGivesItsPaymentBack) {
    // One operation and the call at which the script ends the object. The uid names both the
    // object to end and the one checked afterwards; a null notHeard skips the check of the notice.
    struct Case {
        const char* what;
        const char* call;
        uint32_t uid;
        std::function<bool(StarBase*)> run;
        const char* notHeard;  // what the operation tells once through
        bool rankUp = false;   // the upgrade's experience makes the next rank
        std::function<void(ProfileData&)> more = nullptr;
    };
    namespace res = gameAPI::resources;
    // Four cases share this operation and differ in the callback that ends the tower: the resource
    // payment, the crystals, the new rank or the experience.
    const auto instantly = [](StarBase* base) { return byUIDOf(base, kTowerUID)->upgradeInstantly(true); };
    constexpr uint32_t kHeadquartersUID = 1;
    const auto withoutTitanStorages = [](ProfileData& answer) {
        auto* builds = answer.mutable_star_base()->mutable_builds();
        // Walks from the back, because deleting shifts the later entries down. Going forward,
        // deleting entry 2 would move entry 3 into its place and the loop would step over it.
        for (int i = builds->size() - 1; i >= 0; --i)
            if (builds->Get(i).type() == builder::wireType(Building::btTitanStorage)) builds->DeleteSubrange(i, 1);
    };
    const Case cases[] = {
        {"an instant upgrade", "onChangeResourcesCount", kTowerUID, instantly, "onUpgradeComplete"},
        {"an instant upgrade", "onCrystalsChange", kTowerUID, instantly, "onUpgradeComplete"},
        {"an instant upgrade", "onRankChanged", kTowerUID, instantly, "onUpgradeComplete", true},
        {"an instant upgrade", "onExpChanged", kTowerUID, instantly, "onUpgradeComplete"},
        {"a mine's boost", "onCrystalsChange", kMineUID,
         [](StarBase* base) { return static_cast<gameAPI::BaseMine*>(byUIDOf(base, kMineUID))->boost(); },
         "onMineBoostStarted"},
        {"a garbage removal", "onDronesStateChanged", kGarbageUID + 1,
         [](StarBase* base) { return base->getGarbageByUID(kGarbageUID + 1)->startRemove(); }, nullptr},
        // The headquarters is the one titan store: bought titan that finds no place any more is not bought.
        {"a resource buy", "onCrystalsChange", kHeadquartersUID,
         [](StarBase* base) { return base->buyResource(res::rtTitan, 10); }, nullptr, false, withoutTitanStorages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", ended at " + c.call);
        StarBase* base = loadQuiet(c.more);
        // Leaves the player one point short: with 100 needed and 30 held, 69 are added to make 99,
        // so the upgrade's experience brings the new rank. The calls this causes are dropped on
        // the next line.
        if (c.rankUp) base->addExp(base->getExpForRankUp() - base->getExp() - 1);
        heard();
        // The amounts are taken after the preparation and before the operation, so "given back"
        // means exactly this state, rank included.
        const int32_t crystals = base->getCrystals();
        const int32_t titan = base->getResource(res::rtTitan);
        const int32_t energy = base->getResource(res::rtEnergy);
        const int32_t exp = base->getExp();
        const int32_t rank = base->getRank();
        // The target is named by UID and not as "own", since a call such as onCrystalsChange
        // carries an amount and no object.
        plan(c.call, std::to_string(c.uid));
        EXPECT_FALSE(c.run(base));
        // Without this check a plain refusal of the operation, with the callback not reached,
        // would also answer false and leave the amounts unchanged.
        EXPECT_TRUE(planDone());
        EXPECT_FALSE(stands(base, static_cast<int32_t>(c.uid)));
        EXPECT_EQ(base->getCrystals(), crystals) << "given back";
        EXPECT_EQ(base->getResource(res::rtTitan), titan) << "given back";
        EXPECT_EQ(base->getResource(res::rtEnergy), energy) << "given back";
        EXPECT_EQ(base->getExp(), exp) << "given back";
        EXPECT_EQ(base->getRank(), rank) << "given back";
        // The total equals the number already sent when the end was done, so no action followed
        // it.
        EXPECT_EQ(takeActions().size(), static_cast<size_t>(ending_script::actionsAtEnd())) << "only the end sent";
        if (c.notHeard) EXPECT_EQ(count(heard(), c.notHeard), 0);
        EXPECT_EQ(processesOf(base, c.uid), 0);
        stepAndSweep(base);
        gameAPI::profile::releaseStarBase();
    }
}

// The scripts grant through their own rows in an instant upgrade's callback, then remove the building: their
// grant is theirs, the upgrade gives back what it paid and the journal is silent; when their grant filled the
// storages, the refund finds no room and the journal tells it was held short, with what was not stored.
TEST_F(ModelCallbacksResultsTest, AScriptsOwnGrantInAnInstantUpgradesCallbackIsNotTheUpgrades) {
    namespace res = gameAPI::resources;
    for (const bool fills : {false, true}) {
        SCOPED_TRACE(fills ? "the grant fills the storages" : "a grant with room left");
        StarBase* base = loadQuiet();
        lua_State* L = luaZev::getLuaState();
        lua_register(L, "scriptGrant", scriptGrant);
        // Wraps the global endObject: the new function grants first, then calls the old one, then
        // puts the old one back. The grant thus falls between the payment and the building's end,
        // and is made once a round.
        const std::string wrap = "local e = endObject function endObject(uid) scriptGrant(" +
                                 std::string(fills ? "-1" : "500") + ", 7) e(uid) endObject = e end";
        ASSERT_EQ(luaL_dostring(L, wrap.c_str()), 0);
        const int32_t crystals = base->getCrystals();
        const int32_t titan = base->getResource(res::rtTitan);
        const int32_t room = base->getResourceFreeSpace(res::rtTitan);
        const int32_t price = base->getBuildingUpgradeCost(Building::btGattlingTower, 1);
        // With a price of 0 there would be nothing to pay back, and the refund checks would prove
        // nothing.
        ASSERT_GT(price, 0);
        plan("onChangeResourcesCount", std::to_string(kTowerUID));
        const std::string log = support::logOf([&] { EXPECT_FALSE(byUIDOf(base, kTowerUID)->upgradeInstantly(true)); });
        EXPECT_TRUE(planDone());
        EXPECT_FALSE(stands(base, static_cast<int32_t>(kTowerUID)));
        EXPECT_EQ(base->getCrystals(), crystals + 7) << "the scripts' grant, and nothing paid kept";
        EXPECT_THAT(log, testing::Not(testing::HasSubstr("neither completed nor refunded")));
        if (fills) {
            // With 1000 titan, room for 200 and a price of 50, paying leaves 950 and room for 250.
            // The grant fills that to 1200, so the refund of 50 finds no room and is reported as
            // not stored.
            EXPECT_EQ(base->getResource(res::rtTitan), titan - price + (room + price)) << "the storages are full";
            EXPECT_EQ(capped(), Strings{"building upgrade instantly " + std::to_string(price)});
            EXPECT_THAT(log, testing::HasSubstr("Refund of 'building upgrade instantly' held short by the storages' "
                                                "room, not stored: titan " + std::to_string(price)));
        } else {
            // With room left the price returns in full: 1000 - 50 + 500 + 50 makes 1500, the old
            // amount plus the grant.
            EXPECT_EQ(base->getResource(res::rtTitan), titan + 500);
            EXPECT_TRUE(capped().empty());
            EXPECT_EQ(log.find("Refund of"), std::string::npos) << log;
        }
        capped().clear();
        takeActions();
        heard();
        stepAndSweep(base);
        gameAPI::profile::releaseStarBase();
    }
}

// A cancel whose object the scripts end as its drone is released stops there: the server keeps the work and its
// price, so nothing is sent or refunded.
TEST_F(ModelCallbacksResultsTest, ACancelWhoseObjectGoesAsItsDroneIsReleasedSendsAndRefundsNothing) {
    // The start and the cancel are separate so that the plan can be made between them; starting
    // changes the drones' state too and would otherwise use the plan up.
    struct Case {
        const char* what;
        uint32_t uid;
        std::function<bool(StarBase*)> start;
        std::function<bool(StarBase*)> cancel;
    };
    namespace res = gameAPI::resources;
    const Case cases[] = {
        {"an upgrade", kTowerUID, [](StarBase* base) { return byUIDOf(base, kTowerUID)->startUpgrade(); },
         [](StarBase* base) { return byUIDOf(base, kTowerUID)->cancelUpgrade(); }},
        {"a garbage removal", kGarbageUID + 1,
         [](StarBase* base) { return base->getGarbageByUID(kGarbageUID + 1)->startRemove(); },
         [](StarBase* base) { return base->getGarbageByUID(kGarbageUID + 1)->cancelRemove(); }},
        {"a ship upgrade", kPortUID, [](StarBase* base) { return port(base)->startShipUpgrade(-1); },
         [](StarBase* base) { return port(base)->cancelShipUpgrade(port(base)->getNumShips() - 1); }},
    };
    // The rate must not be 0, or a refund made by mistake would leave the same amounts and go
    // unnoticed.
    setDocumentInt(ctResources, "cancelResourceRestorePercent", 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarBase* base = loadQuiet();
        // If the work did not start, the cancel would answer false for another reason, so the
        // start has to succeed.
        ASSERT_TRUE(c.start(base));
        heard();
        takeActions();
        // Read after the start was paid for. The amounts must stay at this lowered level.
        const int32_t crystals = base->getCrystals();
        const int32_t titan = base->getResource(res::rtTitan);
        const int32_t energy = base->getResource(res::rtEnergy);
        plan("onDronesStateChanged", std::to_string(c.uid));
        EXPECT_FALSE(c.cancel(base));
        EXPECT_TRUE(planDone());
        EXPECT_FALSE(stands(base, static_cast<int32_t>(c.uid)));
        EXPECT_EQ(base->getCrystals(), crystals);
        EXPECT_EQ(base->getResource(res::rtTitan), titan) << "nothing refunded";
        EXPECT_EQ(base->getResource(res::rtEnergy), energy) << "nothing refunded";
        EXPECT_EQ(takeActions().size(), static_cast<size_t>(ending_script::actionsAtEnd())) << "only the end sent";
        EXPECT_EQ(count(heard(), "onUpgradeCancel"), 0);
        stepAndSweep(base);
        gameAPI::profile::releaseStarBase();
    }
}

// The object's last call ends it again from within. The end must be told once, leave no process
// behind and stop the calls that would have followed.
TEST_F(ModelCallbacksResultsTest, AnObjectEndedAgainFromItsLastCallEndsOnce) {
    struct Case {
        const char* call;
        uint32_t uid;
        std::function<void(StarBase*)> drive;
        const char* notHeard;  // what the object would have told after the call, had it stayed
    };
    support::DrivenClock& clock = mClock;
    const auto away = [&clock](StarBase* base, int32_t seconds) {
        // Widened before multiplying: 30 days are 2,592,000 seconds, or 2,592,000,000 ms, which is
        // past the largest int32_t, 2,147,483,647.
        clock.advanceMs(static_cast<uint64_t>(seconds) * 1000);
        base->update(1.0f);
    };
    const Case cases[] = {
        {"onBuildingExpired", kTowerUID, [](StarBase* base) { EXPECT_TRUE(byUIDOf(base, kTowerUID)->removeSelf()); },
         nullptr},
        {"onProductionTroopCompete", kPortUID,
         [=](StarBase* base) {
             // A failed ASSERT_TRUE leaves just this lambda. The test goes on, and planDone() then
             // fails as well.
             ASSERT_TRUE(static_cast<gameAPI::StarPort*>(byUIDOf(base, kPortUID))
                             ->addUnitToProduction(units::utMarine, 1));
             away(base, 86400);
         },
         "onProductionTroopsFinish"},
        {"onMineBoostFinished", kMineUID,
         [=](StarBase* base) {
             ASSERT_TRUE(static_cast<gameAPI::BaseMine*>(byUIDOf(base, kMineUID))->boost());
             away(base, 30 * 86400);
         },
         nullptr},
        {"onMercenariesCooldownExpired", kPortUID, [=](StarBase* base) {
             endCooldown(base);
             away(base, 1);
         }, nullptr},
        {"onGarbageRemoved", kGarbageUID,
         [=](StarBase* base) {
             ASSERT_TRUE(base->getGarbageByUID(kGarbageUID)->startRemove());
             away(base, 30 * 86400);
         },
         nullptr},
        {"onGarbageRemoved", kGarbageUID, [](StarBase* base) { base->getGarbageByUID(kGarbageUID)->removeInstantly(); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        StarBase* base = loadQuiet();
        // The limit below is an upper bound because the mine's boost may cost crystals. The 5 it
        // allows is the crystals count the rig gives each pile.
        const int32_t crystals = base->getCrystals();
        plan(c.call, "own");
        c.drive(base);
        EXPECT_TRUE(planDone());
        const Strings lines = heard();
        EXPECT_EQ(count(lines, c.call), 1);
        EXPECT_FALSE(stands(base, static_cast<int32_t>(c.uid)));
        EXPECT_EQ(processesOf(base, c.uid), 0);
        // The queue's end is the example: a port ended at its finished marine must not go on to
        // tell onProductionTroopsFinish.
        if (c.notHeard) EXPECT_EQ(count(lines, c.notHeard), 0);
        const Strings actions = actionNames(takeActions());
        EXPECT_LE(std::count(actions.begin(), actions.end(), "garbage_remove_force"), 1) << "removed once";
        // A removal that ran to its end credits the pile's crystals once; nothing else pays.
        EXPECT_LE(base->getCrystals(), crystals + 5);
        stepAndSweep(base);
        gameAPI::profile::releaseStarBase();
    }
}

}  // namespace
}  // namespace star_base_test
