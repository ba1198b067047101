// Every call the model makes into the scripts from its objects' paths, with the script ending, at that call, the
// object the call is about, the object the calling C++ frame holds, and a sibling. Whatever it ends leaves every
// list at once, is never touched again, and the base keeps stepping; the sanitizers watch the memory.

#include <algorithm>
#include <functional>

#include "ZEVEngine/native/common/purchase.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/purchases/purchase_items.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "tests/sources/gameAPI/logic/model_callbacks_rig.h"

namespace star_base_test {
namespace {

using gameAPI::MiniBoost;
using gameAPI::TechCenter;
using Strings = std::vector<std::string>;

// One C++-to-script call: where it is made, the script method it reaches, how the model is driven to make it,
// the UID of the object the calling frame holds (0: the object the call is about, its first argument), and the
// action that goes out after the end of the object the call is about, completing what was paid before it.
struct Row {
    // Labels the failures, and the second test also picks its rows by this exact text, so a
    // changed label must be changed in that test's list too.
    const char* site;
    // Used twice: to plan the script's end, and as the prefix by which the heard lines are
    // counted.
    const char* call;
    std::function<void(StarBase*)> drive;
    // The drive does not read this value; it just decides which object the script ends. A row that
    // names the sibling here is run with that one target.
    uint32_t held;
    // Left null, an action that names the ended object first and goes out after its end is a
    // failure.
    const char* completes = nullptr;
};

// After the end the ended object is neither told of nor named by an action (its first argument), save its own
// end's notification and the action that completes on the wire what was paid before the end.
void expectNothingAfterTheEnd(const Row& row, int32_t ended, const Strings& lines,
                              const std::vector<SentAction>& actions) {
    // The script's side records the lines and finds those about the object after the row's call;
    // an empty list is expected.
    EXPECT_EQ(ending_script::toldOfAfter(lines, row.call, ended), Strings{}) << "told after the end";
    // actionsAtEnd() is the number of actions sent when the end was done, so it is also the index
    // of the first one sent afterwards. With 2 sent by then and 3 in all, just the action at index
    // 2 is examined.
    for (size_t i = static_cast<size_t>(ending_script::actionsAtEnd()); i < actions.size(); ++i) {
        const SentAction& action = actions[i];
        const bool completing = row.completes && action.name == row.completes;
        // The emptiness check must come first, since args[0] needs an element. An action that
        // names the object in a later argument is not caught here.
        if (!action.args.empty() && action.args[0].int_value() == ended && !completing)
            ADD_FAILURE() << "sent after the end: " << action.name;
    }
}

// These helpers look their object up by UID at the time of use, so a drive always works on the
// base it was given. The casts are unchecked: the rig's UIDs must keep naming buildings of these
// kinds.
gameAPI::StarPort* port(StarBase* base) { return static_cast<gameAPI::StarPort*>(byUIDOf(base, kPortUID)); }
TechCenter* centre(StarBase* base) { return static_cast<TechCenter*>(byUIDOf(base, kTechCenterUID)); }
gameAPI::BaseMine* mine(StarBase* base) { return static_cast<gameAPI::BaseMine*>(byUIDOf(base, kMineUID)); }
Garbage* pile(StarBase* base) { return base->getGarbageByUID(kGarbageUID); }
Decoration* flag(StarBase* base) { return base->getDecorationByUID(kDecorationUID); }

// The store's result for the item, as the purchase module reports it.
void storeReports(int32_t result, int32_t item) {
    // The store names items by text, so the item's number is first translated through the profile,
    // and the result then enters through the same function that handles a real one.
    purchase::PurchaseFinished finished{result, gameAPI::profile::getPurchaseItemName(item), "T-1"};
    gameAPI::purchases::onItemPurchased(finished);
}

// Steps the base once after the given time away.
void away(StarBase* base, support::DrivenClock& clock, int32_t seconds) {
    // However long the absence, there is a single update, so whatever fell due meanwhile is
    // handled in one step. The widening comes before the multiplication, because 30 days in
    // milliseconds do not fit in an int32_t.
    clock.advanceMs(static_cast<uint64_t>(seconds) * 1000);
    base->update(1.0f);
}

// Holds the table that both tests below run: the first ends objects at each row's call, the second
// ends the whole base at the rows it selects.
class ModelCallbacksTableTest : public ModelCallbacksTest {
protected:
    // Builds the rows anew at each call. Some drives keep a reference to the fixture's clock, so
    // the rows must not outlive the fixture; the base comes in as an argument, which lets one row
    // run on a fresh base for each target.
    std::vector<Row> rows() {
        support::DrivenClock& clock = mClock;
        // Two-step drives hold the tower across the first step's calls, as a caller's frame does: the second
        // step meets an ended tower when the script ended it meanwhile.
        const auto startTower = [](StarBase* base) { ASSERT_TRUE(byUIDOf(base, kTowerUID)->startUpgrade()); };
        // The start's answer is not asserted, because the planned end may already fall within it.
        // The second step then gets the same pointer to an ended tower, which stays allocated
        // until the sweep.
        const auto startThen = [](StarBase* base, const std::function<void(Building*)>& then) {
            Building* tower = byUIDOf(base, kTowerUID);
            tower->startUpgrade();
            then(tower);
        };
        // Two units, so that when the script ends the port at the first finished one, another is
        // still waiting in the queue.
        const auto queueMarines = [](StarBase* base) {
            ASSERT_TRUE(port(base)->addUnitToProduction(units::utMarine, 2));
        };
        // Two again, for the same reason: the first finished technology must not be the last.
        const auto queueStrikes = [](StarBase* base) {
            ASSERT_TRUE(centre(base)->addTechToProduction(techs::ttAirStrike, 2));
        };
        return {
            {"BuildingFactory.cpp createNew", "onBuildingCreated",
             [](StarBase* base) { Building::createNew(Building::btGattlingTower, base, Vec2(44, 60)); }, 0},
            {"EditorScene.cpp standBuilding (scene callbacks)", "stand",
             [](StarBase* base) { Building::createNew(Building::btGattlingTower, base, Vec2(44, 60)); }, 0},
            {"BuildingUpgrade.cpp dropUpgrade", "onUpgradeCancel",
             [=](StarBase* base) { startThen(base, [](Building* tower) { tower->cancelUpgrade(); }); },
             0},
            {"BuildingUpgrade.cpp completeLevel, the process's step", "onUpgradeComplete",
             [=, &clock](StarBase* base) {
                 // The level is completed by the base's own step after a day away. Unlike the
                 // three rows that follow, it names no completing action, so one that names the
                 // ended tower would be reported.
                 startTower(base);
                 away(base, clock, 86400);
             },
             0},
            {"BuildingUpgrade.cpp completeLevel, finishUpgrade", "onUpgradeComplete",
             [=](StarBase* base) { startThen(base, [](Building* tower) { tower->finishUpgrade(); }); }, 0,
             "building_upgrade_finish_now"},
            {"BuildingUpgrade.cpp completeLevel, upgradeInstantly", "onUpgradeComplete",
             [](StarBase* base) { byUIDOf(base, kTowerUID)->upgradeInstantly(true); }, 0,
             "building_upgrade_instantly"},
            {"BuildingUpgrade.cpp completeLevel, forceUpgrade", "onUpgradeComplete",
             [=](StarBase* base) { startThen(base, [](Building* tower) { tower->forceUpgrade(86400); }); }, 0,
             "building_upgrade_force"},
            {"StarBaseActions.cpp speedUpUpgradeForVideoAd", "onSpeedUpUpgradeForVideoAd",
             [=](StarBase* base) {
                 // The upgrade has to be running before it can be sped up. The calling frame works
                 // on the tower by its UID, hence the tower as the held object.
                 startTower(base);
                 base->speedUpUpgradeForVideoAd(0, kTowerUID);
             },
             kTowerUID},
            {"Building.cpp expire, removeSelf", "onBuildingExpired",
             [](StarBase* base) { byUIDOf(base, kTowerUID)->removeSelf(); }, 0},
            {"Building.cpp expire, the lifetime's end", "onBuildingExpired",
             [&clock](StarBase* base) {
                 // A new platform still has its upgrade process. That is finished first, so that
                 // the month away runs against the lifetime and the step expires the building.
                 Building* helipad = Building::createNew(Building::btHelicopterPlatform, base, Vec2(44, 60));
                 ASSERT_NE(helipad, nullptr);
                 helipad->getUpgradeProcess()->finishNow();
                 away(base, clock, 30 * 86400);
             },
             0},
            {"BaseMine.cpp boost", "onMineBoostStarted", [](StarBase* base) { mine(base)->boost(); }, 0},
            {"BaseMine.cpp stopBoost", "onMineBoostFinished",
             [&clock](StarBase* base) {
                 // The boost starts here but the plan waits for its end, which the step after a
                 // month away reaches.
                 mine(base)->boost();
                 away(base, clock, 30 * 86400);
             },
             0},
            {"StarPort.cpp startShipUpgrade", "onStarshipUpgradeStart",
             [](StarBase* base) { port(base)->startShipUpgrade(-1); }, 0},
            {"StarPort.cpp onShipUpgradeFinished", "onStarshipUpgradeComplete",
             [](StarBase* base) {
                 // The plan waits for the completion, so the start has to succeed. The finish has
                 // its price paid before the port is ended, which is why its action may still go
                 // out afterwards.
                 ASSERT_TRUE(port(base)->startShipUpgrade(-1));
                 port(base)->finishShipUpgrade(0);
             },
             0, "star_ship_upgrade_finish_now"},
            {"StarPort.cpp onMercenariesCooldownFinished", "onMercenariesCooldownExpired",
             [&clock](StarBase* base) {
                 // Moves the cooldown's end to one second in the past, so a step of one second is
                 // enough instead of the 60 seconds the rig sets.
                 endCooldown(base);
                 away(base, clock, 1);
             }, 0},
            {"StarPortProduction.cpp addUnitToProduction", "onUnitAddedToProduction", queueMarines, 0},
            {"ProductionUnitProcess.cpp startProduction", "onProductionTroopsStart",
             [=, &clock](StarBase* base) {
                 // Queueing alone does not begin the production; the next step does. One second is
                 // used to reach the start without running the queue out.
                 queueMarines(base);
                 away(base, clock, 1);
             },
             0},
            {"ProductionUnitProcess.cpp update, a unit", "onProductionTroopCompete",
             [=, &clock](StarBase* base) {
                 // The same drive as the next row. Here the script acts at the first finished
                 // unit, there at the end of the queue, which is reached in the same step when
                 // nothing was ended before.
                 queueMarines(base);
                 away(base, clock, 86400);
             },
             0},
            {"ProductionUnitProcess.cpp update, the queue's end", "onProductionTroopsFinish",
             [=, &clock](StarBase* base) {
                 queueMarines(base);
                 away(base, clock, 86400);
             },
             0},
            {"StarBaseActions.cpp speedUpUnitProductionForVideoAd", "onSpeedUpUnitProductionForVideoAd",
             [=, &clock](StarBase* base) {
                 // The step in between lets the production begin, so that the speed-up has
                 // something running to shorten.
                 queueMarines(base);
                 away(base, clock, 1);
                 base->speedUpUnitProductionForVideoAd(0, kPortUID);
             },
             kPortUID},
            {"TechCenter.cpp addTechToProduction", "onTechAddedToProduction", queueStrikes, 0},
            {"ProductionTechProcess.cpp update, the start", "onProductionTechsStart",
             [=, &clock](StarBase* base) {
                 queueStrikes(base);
                 away(base, clock, 1);
             },
             0},
            {"ProductionTechProcess.cpp update, a technology", "onProductionTechsCompete",
             [=, &clock](StarBase* base) {
                 // Run twice in the table with different planned calls, like the marines: once for
                 // a finished technology and once for the end of the queue.
                 queueStrikes(base);
                 away(base, clock, 86400);
             },
             0},
            {"ProductionTechProcess.cpp update, the queue's end", "onProductionTechsFinish",
             [=, &clock](StarBase* base) {
                 queueStrikes(base);
                 away(base, clock, 86400);
             },
             0},
            {"StarBaseActions.cpp speedUpTechProductionForVideoAd", "onSpeedUpTechProductionForVideoAd",
             [=, &clock](StarBase* base) {
                 // The one-second step starts the research queue before the speed-up. The centre
                 // is the held object, as the calling frame found it by the UID passed in.
                 queueStrikes(base);
                 away(base, clock, 1);
                 base->speedUpTechProductionForVideoAd(0, kTechCenterUID);
             },
             kTechCenterUID},
            {"TechCenterResearch.cpp startTechUpgrade", "onTechUpgradeStarted",
             [](StarBase* base) { centre(base)->startTechUpgrade(techs::ttFury); }, 0},
            {"BaseUnitResearch.cpp startUnitUpgrade", "onUnitUpgradeStarted",
             [](StarBase* base) {
                 // The academy is reached through the type that does unit research. The cast is
                 // unchecked and relies on the army base having such a building under kAcademyUID.
                 static_cast<gameAPI::BaseUnitResearch*>(byUIDOf(base, kAcademyUID))
                     ->startUnitUpgrade(units::utGrenadier);
             },
             0},
            {"Garbage.cpp create", "onGarbageCreated",
             [](StarBase* base) { base->createGarbage(Garbage::gtAsteroid1, Vec2(80, 80)); }, 0},
            {"EditorScene.cpp standMapObject (scene callbacks), garbage", "stand",
             [](StarBase* base) { base->createGarbage(Garbage::gtAsteroid1, Vec2(80, 80)); }, 0},
            {"Garbage.cpp removeInstantly", "onGarbageRemoved", [](StarBase* base) { pile(base)->removeInstantly(); },
             0},
            {"Garbage.cpp removeBySync", "onGarbageRemoved", [](StarBase* base) { pile(base)->removeBySync(); }, 0},
            {"Garbage.cpp finishRemove", "onGarbageRemoved",
             [&clock](StarBase* base) {
                 // The removal ends in the base's step here, while the two rows before end the
                 // pile directly. It must have started, or the month away would bring no call.
                 ASSERT_TRUE(pile(base)->startRemove());
                 away(base, clock, 30 * 86400);
             },
             0},
            {"Decoration.cpp endSold, sell", "onDecorationSold", [](StarBase* base) { flag(base)->sell(); }, 0},
            {"Decoration.cpp endSold, the tutorial's removal", "onDecorationSold",
             [](StarBase* base) { flag(base)->remove(); }, 0},
            {"EditorScene.cpp standMapObject (scene callbacks), a bought decoration", "stand",
             [](StarBase* base) { base->createDecoration(Decoration::dtFlagRus, Vec2(80, 84)); }, 0},
            {"EditorScene.cpp standMapObject (scene callbacks), the tutorial's decoration", "stand",
             [](StarBase* base) { base->tutor_createDecoration(Decoration::dtFlagRus, Vec2(80, 84)); }, 0},
            {"StarBaseEconomy.cpp addCrystals", "onCrystalsChange",
             [](StarBase* base) { byUIDOf(base, kTowerUID)->upgradeInstantly(true); }, kTowerUID},
            {"StarBaseEconomy.cpp addCrystals, a decoration bought", "onCrystalsChange",
             [](StarBase* base) { base->createDecoration(Decoration::dtFlagRus, Vec2(80, 84)); }, 0},
            {"StarBaseEconomy.cpp addResource", "onChangeResourcesCount", startTower, kTowerUID},
            {"StarBaseEconomy.cpp addAntimatter", "onChangeResourcesCount",
             [](StarBase* base) { ASSERT_TRUE(base->addAntimatter(5)); }, kSiblingUID},
            {"StarBaseEconomy.cpp addExp", "onExpChanged",
             [](StarBase* base) { byUIDOf(base, kTowerUID)->upgradeInstantly(true); }, kTowerUID},
            {"StarBaseEconomy.cpp addExp, a new rank", "onRankChanged",
             [](StarBase* base) {
                 // One point short of the next rank: the upgrade's experience makes it.
                 base->addExp(base->getExpForRankUp() - base->getExp() - 1);
                 // The experience comes from within the instant upgrade, so the new rank is told
                 // while that function still holds the tower.
                 byUIDOf(base, kTowerUID)->upgradeInstantly(true);
             },
             kTowerUID},
            {"BaseAdvisor.cpp onHire", "onHireAdvisor",
             [](StarBase* base) { base->getPremiumAdvisor().setTimeLeft(5); }, kSiblingUID},
            {"BaseAdvisor.cpp onFinish", "onFinishAdvisor",
             [&clock](StarBase* base) {
                 // Giving the advisor time is what hires it, as the row before shows. Ten seconds
                 // away outlast its five, so the step ends the hire and makes the planned call.
                 base->getPremiumAdvisor().setTimeLeft(5);
                 away(base, clock, 10);
             },
             kSiblingUID},
            // The level's change walks the star ports after the call.
            {"CorporationInfo.cpp setLevel", "onCorporationLevelChanged",
             [](StarBase* base) { base->getCorporationInfo().setLevel(3); }, kPortUID},
            {"CorporationInfo.cpp setExp", "onCorporationExpChanged",
             [](StarBase* base) { base->getCorporationInfo().setExp(40); }, kSiblingUID},
            {"CorporationInfo.cpp tellCrystals", "onCorporationCrystalsChanged",
             [](StarBase* base) { base->getCorporationInfo().setCorporationCrystals(40); }, kSiblingUID},
            {"Drones.cpp notifyStateChanged", "onDronesStateChanged",
             [=](StarBase* base) { startThen(base, [](Building* tower) { tower->cancelUpgrade(); }); },
             kTowerUID},
            {"Drones.cpp addAdditionalDrone", "onSpawnAdditionalDron",
             [](StarBase* base) { base->getDrones().addAdditionalDrone(static_cast<int32_t>(serverNow() + 30), -1); },
             kSiblingUID},
            {"Drones.cpp update", "onRemoveAdditionalDrone",
             [&clock](StarBase* base) {
                 // The additional drone lasts 5 seconds and is added before the upgrade begins.
                 // The step after 10 seconds then drops it, with the tower ended at that call.
                 base->getDrones().addAdditionalDrone(static_cast<int32_t>(serverNow() + 5), -1);
                 byUIDOf(base, kTowerUID)->startUpgrade();
                 away(base, clock, 10);
             },
             kTowerUID},
            {"Drones.cpp announce", "onAdditionalDroneGainedTarget",
             [](StarBase* base) {
                 base->getDrones().addAdditionalDrone(gameAPI::Drones::kNoEnd, -1);
                 base->getDrones().addAdditionalDrone(gameAPI::Drones::kNoEnd, -1);
                 // The base drones of pods 10 and 11 are removed before the upgrade starts, so
                 // that an additional drone is the one to take the tower as its target. The order
                 // matters: removed later, a base drone could already have the work.
                 for (uint32_t pod : {10u, 11u}) base->getDrones().removeBaseDrone(static_cast<int32_t>(pod));
                 byUIDOf(base, kTowerUID)->startUpgrade();
                 base->getDrones().announce();
             },
             kTowerUID},
            {"MiniBoosts.cpp buy", "onBuyMiniboost",
             [](StarBase* base) { base->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1), true); },
             kPortUID},
            {"MiniBoosts.cpp update", "onMiniBoostFinished",
             [&clock](StarBase* base) {
                 // Bought and then left for a month, so that it runs out in the step. The purchase
                 // makes its own call, which the plan for the finish ignores.
                 base->getMiniBoosts().buy(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1), true);
                 away(base, clock, 30 * 86400);
             },
             kPortUID},
            // The records' calls: the caller goes on with the base (and the offers, the grant) after them.
            {"item_purchases.cpp startPurchase", "onPurchaseStart",
             [](StarBase*) { gameAPI::purchases::startPurchase(gameAPI::profile::piCrystal500); }, kSiblingUID},
            {"item_purchases.cpp onItemPurchased, failed", "onPurchaseFailed",
             [](StarBase*) { storeReports(purchase::prFailed, gameAPI::profile::piCrystal500); }, kSiblingUID},
            {"AttackInfo.cpp setTimer", "onBattleTimerSecondsChanged",
             [](StarBase* base) { base->getAttackInfo().setTimer(5.5f); }, kSiblingUID},
            {"PlayerLeague.cpp raiseLeague", "onChangePlayerLeague",
             [](StarBase* base) { base->getPlayerInfo().getLeague().raiseLeague(); }, kSiblingUID},
        };
    }
};

// Runs each row once per target on a base of its own. After the call it checks that the ended
// object is gone from the lists and no longer told of, then steps, sweeps and steps again, so a
// pointer left behind is met both before and after the memory is freed.
TEST_F(ModelCallbacksTableTest, WhateverTheScriptEndsAtACallIsGoneAndTheBaseSteps) {
    for (const Row& row : rows()) {
        // A call about an object (held 0) ends that one, else the one its caller holds; and a sibling.
        std::vector<std::string> targets = {row.held == 0 ? "own" : std::to_string(row.held)};
        // The sibling is added unless it already is the target, so no row runs the same case
        // twice. A row holding the port, for instance, runs for the port and for the sibling.
        if (row.held != kSiblingUID) targets.push_back(std::to_string(kSiblingUID));
        for (const std::string& target : targets) {
            const std::string where = std::string(row.site) + " (" + row.call + "), ending " + target;
            SCOPED_TRACE(where);
            // A new base for each target, since the script's end and the drive both change it.
            // What loading told and asserted is dropped before the plan is made, so the plan
            // cannot be used up by loading.
            StarBase* base = loadBase();
            heard();
            asserts.take();
            plan(row.call, target);
            row.drive(base);
            // Both records are read before the base steps, so the checks for anything after the
            // end judge the drive alone.
            const Strings lines = heard();
            const std::vector<SentAction> actions = takeActions();
            // At least one, since a drive may reach the same call several times. Without this
            // check a row whose drive no longer made its call would pass without testing anything.
            EXPECT_GE(count(lines, row.call), 1) << "the call was made";
            EXPECT_TRUE(planDone());
            const int32_t ended = ending_script::endedUID();
            // The checks on the gone object need a UID. Without one, the lists, the steps and the
            // assertions are still checked.
            if (ended > 0) {
                EXPECT_FALSE(stands(base, ended)) << ended;
                expectNothingAfterTheEnd(row, ended, lines, actions);
            }
            expectListsConsistent(base, where + ", after the call");
            step(base, 2);
            expectListsConsistent(base, where + ", stepped");
            // Frees the ended objects. The count must then be 0, and the steps that follow run
            // with their memory gone, which exposes a pointer still kept in a list.
            graveyard::sweep();
            EXPECT_EQ(graveyard::buried(), 0u);
            step(base, 2);
            expectListsConsistent(base, where + ", swept and stepped");
            // Reported one by one, so a failure shows the text of each assertion raised since the
            // plan was made.
            for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
            takeActions();
            // The released base is itself kept until a sweep, so the second sweep frees it before
            // the next case loads another.
            gameAPI::profile::releaseStarBase();
            graveyard::sweep();
        }
    }
}

}  // namespace
}  // namespace star_base_test

namespace star_base_test {
namespace {

// The calls that the base's own step makes (its processes, the advisor, the star port's cooldown, the drones and
// the mini boosts) and the records' calls, with the script releasing the base at the call, or replacing it by the
// kept own base.
TEST_F(ModelCallbacksTableTest, TheBaseEndedFromACallOfItsOwnStepStepsNoMore) {
    // The entries must match the rows' labels letter for letter. The count taken in the loop is
    // compared with this list at the end, so a label that matches no row fails the test instead of
    // being skipped.
    const std::vector<std::string> stepSites = {
        "BuildingUpgrade.cpp completeLevel, the process's step", "ProductionUnitProcess.cpp update, a unit",
        "BaseAdvisor.cpp onFinish", "StarPort.cpp onMercenariesCooldownFinished", "Drones.cpp update",
        "MiniBoosts.cpp update", "item_purchases.cpp startPurchase", "item_purchases.cpp onItemPurchased, failed",
        "AttackInfo.cpp setTimer", "PlayerLeague.cpp raiseLeague"};
    int32_t covered = 0;
    for (const Row& row : rows()) {
        if (std::find(stepSites.begin(), stepSites.end(), row.site) == stepSites.end()) continue;
        ++covered;
        // With "release" the profile is left without a base; with "replace" the one set aside
        // earlier takes over. In both, the frames that made the call go on with the ended base.
        for (const std::string how : {"release", "replace"}) {
            const std::string where = std::string(row.site) + " (" + row.call + "), " + how;
            SCOPED_TRACE(where);
            StarBase* kept = nullptr;
            if (how == "replace") {
                // The base to be kept is loaded first and set aside, so that the next loadBase()
                // makes a second one, which becomes the base under test.
                kept = loadBase();
                gameAPI::profile::keepStarBaseForReuse();
            }
            // This pointer is used long after the base has ended. It stays usable until
            // graveyard::sweep() below and must not be touched after that.
            StarBase* base = loadBase();
            heard();
            asserts.take();
            plan(row.call, how);
            row.drive(base);
            EXPECT_TRUE(planDone());
            // Checked for the release alone, because a base that takes over may make calls of its
            // own and these would be heard too.
            if (how == "release")
                EXPECT_EQ(ending_script::after(heard(), row.call), Strings{}) << "told after the base ended";
            EXPECT_TRUE(base->hasEnded());
            // A frame below may go on to start it or give it a listener: it stays out of the queue and listens
            // to nobody.
            EXPECT_FALSE(base->start());
            base->setListener(new GameAPIEventHandler());
            EXPECT_EQ(base->getListener(), nullptr);
            // Nor does it pay, grant or build any more.
            const int32_t crystals = base->getCrystals();
            // An ended base refuses the four kinds of grant, and the crystals read before and
            // after confirm that refusing changed nothing.
            EXPECT_FALSE(base->addCrystals(5, "from_daily_reward"));
            EXPECT_FALSE(base->addResource(gameAPI::resources::rtTitan, 5));
            EXPECT_FALSE(base->addAntimatter(5));
            EXPECT_FALSE(base->addExp(5));
            EXPECT_EQ(base->getCrystals(), crystals);
            EXPECT_EQ(Building::createNew(Building::btGattlingTower, base, Vec2(44, 60)), nullptr);
            EXPECT_FALSE(base->getInventory().requestCurrentModules());
            // One check serves both ways: kept is null after a release, and after a replacement it
            // is the base that took over.
            EXPECT_EQ(gameAPI::profile::getStarBase(), kept);
            // Ending the base empties its lists at once, before the sweep: no processes, no
            // garbage or decorations, and neither of the rig's two towers.
            EXPECT_EQ(base->getProcessesCount(), 0);
            EXPECT_EQ(base->getGarbagesCount() + base->getDecorationsCount(), 0);
            EXPECT_EQ(base->getBuildingsCount(Building::btGattlingTower), 0);
            // The ended base steps no more and calls nobody.
            heard();
            // The records were emptied just before, so a line heard now could come just from
            // stepping the ended base.
            step(base, 2);
            EXPECT_TRUE(heard().empty());
            if (kept) {
                // The kept base was started by loadBase() and must come back running, untouched by
                // the other one's end.
                EXPECT_TRUE(kept->isStarted());
                EXPECT_FALSE(kept->hasEnded());
                step(kept, 2);
                expectListsConsistent(kept, where + ", the kept base stepped");
            }
            // Frees the ended base along with its objects. From here on just the kept base is
            // used.
            graveyard::sweep();
            EXPECT_EQ(graveyard::buried(), 0u);
            for (const std::string& text : asserts.take()) ADD_FAILURE() << "assertion: " << text;
            if (kept) {
                // Steps the kept base once more now that the other is freed, so that something
                // still shared between the two would be touched.
                step(kept, 2);
                takeActions();
            }
            // Lets go of the kept base, where there is one, and the sweep frees it, so the next
            // round starts with nothing left over.
            gameAPI::profile::releaseStarBase();
            graveyard::sweep();
        }
    }
    // Ten labels are listed, so ten rows must have been run. A renamed or removed row shows up
    // here.
    EXPECT_EQ(covered, static_cast<int32_t>(stepSites.size()));
}

}  // namespace
}  // namespace star_base_test
