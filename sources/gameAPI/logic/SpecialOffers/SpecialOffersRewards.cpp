/*
 * Turns the sync actions of a server answer into changes of the base and tells the listener of
 * those that took effect. applyActions walks the list in order and makes each change in its switch
 * or through a helper for the advisor, the ships or the units. The outcome comes back as an
 * Applied, whose values become the arguments of onOfferRewardAction. Calls into scripts can end
 * the base, a building or this object on the way, so hasEnded is asked again between steps. A
 * building without its art sets a shared restart flag, acted on after the whole list.
 */
#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/BaseObject.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"

namespace gameAPI {

namespace {

namespace proto = game_logic::special_offers;

// What the scripts are told of one applied action: (a, b, c); none when the action was skipped. `about` is the
// base object the values name: once it has ended the scripts are told nothing of it.
struct Applied {
    // Stays false in a default Applied, so a helper reports a refused action with a plain `return
    // {}`.
    bool applied = false;
    // -1 fills the places an action has no value for: a granted ship gives (building uid, -1, -1).
    std::array<int32_t, 3> values{-1, -1, -1};
    const BaseObject* about = nullptr;
};

Applied applied(int32_t a = -1, int32_t b = -1, int32_t c = -1) { return {true, {a, b, c}}; }
Applied appliedTo(const Building& building) { return {true, {building.getUID(), -1, -1}, &building}; }

// The scripts' check that the building's art is on the device.
bool hasResourcesForBuilding(const Building& building) {
    return callLuaFunc<bool>("lua_resource_loader", "hasResourcesForBuilding",
                             Building::getTypeName(building.getBuildingType()), building.getLevel());
}

// A building the offer added or upgraded is told to the scripts once its art is on the device; without the art
// the game restarts to fetch it. A building a script ended at the check (its base's end ends it too) is not told.
template <class Tell>
void announce(const Building& building, bool& restart, Tell tell) {
    // The flag is set here and not cleared by later buildings, so one building without art is
    // enough for the restart.
    if (!hasResourcesForBuilding(building))
        restart = true;
    else if (!building.hasEnded())
        tell();
}

// The advisor's time grows to the action's end; an end sooner than the advisor's own changes nothing.
Applied extendAdvisor(StarBase& base, const proto::SyncAction& action) {
    // Widened to 64 bits so that an end already past gives a negative number: end 1000 at server
    // time 1600 is -600, not a huge count.
    const int64_t seconds = static_cast<int64_t>(action.advisor_end_timestamp()) - game_tools::getServerTime();
    PremiumAdvisor& advisor = base.getPremiumAdvisor();
    // With 600 seconds left, an end 600 seconds away is skipped, while one 900 seconds away sets
    // the time to 900, not 1500. The upper bound keeps the casts below from changing the value.
    if (seconds <= advisor.getTimeLeft() || seconds > INT32_MAX) return {};
    advisor.setTimeLeft(static_cast<int32_t>(seconds));
    return applied(static_cast<int32_t>(seconds));
}

// The uid comes from the answer and may name a building of another type, so the type is checked
// before the cast. Null tells the caller to skip the action.
StarPort* starPortOf(StarBase& base, const proto::SyncAction& action) {
    Building* building = base.getBuildingByUID(static_cast<int32_t>(action.build().uid()));
    if (building && building->getBuildingType() == Building::btStarPort) return static_cast<StarPort*>(building);
    ZEV_LOG_WARNING("applyActions(): Bad building.\n");
    return nullptr;
}

Applied addShip(StarBase& base, const proto::SyncAction& action) {
    StarPort* port = starPortOf(base, action);
    if (!port) return {};
    if (!port->addGrantedShip()) {
        ZEV_LOG_WARNING("applyActions(): Error in add ship.\n");
        return {};
    }
    return appliedTo(*port);
}

Applied upgradeShip(StarBase& base, const proto::SyncAction& action) {
    StarPort* port = starPortOf(base, action);
    if (!port) return {};
    // The answer counts ships from 1: 3 means ship 2 here, and 0 becomes -1, which the range check
    // refuses. The clamp keeps an oversized index oversized instead of letting it narrow into some
    // other number.
    const int64_t wanted = static_cast<int64_t>(action.ship_index()) - 1;
    const auto ship = static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX));
    const auto level = static_cast<int32_t>(std::min<uint32_t>(action.ship_level(), INT32_MAX));
    const auto refuse = [&] {
        ZEV_LOG_WARNING("applyActions(): Error in set ship level: index = %d, level = %d.\n", ship, level);
        return Applied{};
    };
    if (ship < 0 || ship >= port->getNumShips() || level > StarPort::getInfo_shipMaxLevel()) return refuse();
    // An upgrade under way is finished before the granted level is written, so the granted level
    // is the one written last. A failed finish is logged and the level is still tried.
    if (port->isShipUpgrading(ship) && !port->finishGrantedShipUpgrade(ship))
        ZEV_LOG_WARNING("applyActions(): Error in finish ship upgrade: index = %d, level = %d.\n", ship, level);
    if (!port->setShipLevel(ship, level)) return refuse();
    return appliedTo(*port);
}

Applied upgradeUnit(StarBase& base, const proto::SyncAction& action) {
    const auto wire = static_cast<int32_t>(action.unit_type());
    // The range is checked before fromProto gets the value; anything outside it becomes -1 and is
    // refused below.
    const int32_t unit = wire >= 1 && wire <= units::numUnitTypes ? units::fromProto(wire) : -1;
    const auto level = static_cast<int32_t>(std::min<uint32_t>(action.unit_level(), INT32_MAX));
    const auto refuse = [&] {
        ZEV_LOG_WARNING("applyActions(): Error in upgrade unit: type =  %d, level = %d.\n", unit, level);
        return Applied{};
    };
    // The unit is tested first, so that the maximum level is not looked up for -1.
    if (unit < 0 || level < 1 || level > units::getInfo_unitMaxLevel(unit)) return refuse();
    const int32_t researcher = units::getUnitResearcher(unit, level);
    // These three building types are the ones cast to BaseUnitResearch below; another researcher
    // must not reach the cast.
    if (researcher != Building::btAcademy && researcher != Building::btMachineShop &&
        researcher != Building::btHeavyVehicleFactory) {
        ZEV_LOG_WARNING("applyActions(): Error in upgrade unit: building type =  %d.\n", researcher);
        return {};
    }
    auto* research = static_cast<BaseUnitResearch*>(base.getUnitResearchBuildingOfType(researcher));
    if (!research) {
        ZEV_LOG_WARNING("applyActions(): Cannot create BaseUnitResearch.\n");
        return {};
    }
    // Comes before the running research is ended, so a refused level returns without finishing it.
    if (!research->setUnitLevel(unit, level)) return refuse();
    // A research the server has granted ends now, without payment.
    if (research->isUnitUpgrading()) research->finishGrantedUnitUpgrade();
    return applied(unit, level);
}

}  // namespace

void SpecialOffers::applyActions(const proto::SyncActions& actions) {
    // May be null. Garbage removal and the two module actions still count as applied then; the
    // other cases leave their result unset.
    StarBase* base = mStarBase;
    bool anyApplied = false;
    bool restart = false;
    // What the answer grants or finishes is the server's.
    std::optional<payments::Operation> synced;
    // Lives until the function returns, so the whole list runs inside one operation, and an early
    // return closes it too.
    if (base) synced.emplace(*base, "special offer sync", payments::Kind::serverAnswer);
    for (const proto::SyncAction& action : actions.actions()) {
        // A script may end the base at any call of the answer: an ended base is granted and told nothing more.
        if (hasEnded()) return;
        // The answer counts action types from 1 and the enum from 0: 1 is satBuildAdd, 17 is
        // satAdditionalDroneAdd.
        int32_t type = static_cast<int32_t>(action.action_type()) - 1;
        if (type >= numSyncActionTypes) {
            __zev_assert(__FILE__, __LINE__, "syncActionType < numSyncActionTypes");
            // 15 has no case in the switch, so an out-of-range type ends in the default branch,
            // logged and skipped. A type of 0 becomes -1 and ends there as well.
            type = 15;
        }
        Applied result;
        const auto count = static_cast<int32_t>(action.count());
        switch (type) {
            case satBuildAdd: {
                // Made in the base's list.
                Building* building = base ? Building::createFromProto(&action.build(), base) : nullptr;
                if (!building) break;
                BaseObjectUID::generateUID();
                announce(*building, restart, [&] {
                    if (listener()) listener()->onBuildingCreated(building);
                });
                // Applied even when the art is missing: onBuildingCreated is then held back, but
                // the reward call below is still made.
                result = appliedTo(*building);
                break;
            }
            case satBuildUpgrade: {
                Building* building = base ? base->getBuildingByUID(static_cast<int32_t>(action.build().uid())) : nullptr;
                if (!building) break;
                // An upgrade under way is closed before the new level is set: finished at level 0,
                // cancelled above it. A building going from 3 to 4 that is granted 5 has its
                // upgrade cancelled, then gets 5.
                if (building->isUpgrading()) {
                    if (building->getLevel() == 0)
                        building->finishUpgradeWithoutAction();
                    else
                        building->cancelUpgradeWithoutAction();
                }
                // Ended by a script that heard its completion: nothing more to apply.
                if (building->hasEnded()) break;
                // Must come before announce, whose art check asks for the building's current
                // level.
                building->setLevel(static_cast<int32_t>(action.build().level()));
                announce(*building, restart, [&] {
                    if (listener()) listener()->onBuildingApiUpdatedFromOffer(static_cast<uint32_t>(building->getUID()));
                });
                result = appliedTo(*building);
                break;
            }
            case satRemoveGarbage: {
                Garbage* garbage = base ? base->getGarbageByUID(static_cast<int32_t>(action.garbage_uid())) : nullptr;
                if (garbage) garbage->removeBySync();
                // Garbage that is not found still counts as applied.
                result = applied();
                break;
            }
            case satModuleAdd:
                // Changes nothing in the base: type, tier and level just go to the listener. The
                // inventory is asked for its modules by satModuleUpdate.
                result = applied(Module::typeFromProto(action.module().module_type()),
                                 Module::tierFromProto(action.module().tier_type()),
                                 static_cast<int32_t>(action.module().level()));
                break;
            case satModuleUpdate:
                if (base) base->getInventory().requestCurrentModules();
                result = applied();
                break;
            case satAntimatterAdd:
            case satCrystalsAdd:
            case satCrystalsJeckpotAdd:
                if (!base) break;
                if (type == satAntimatterAdd)
                    base->addAntimatter(count);
                else
                    base->addCrystals(count, type == satCrystalsAdd ? "new special offer" : "new special offer jeckpot");
                if (listener()) listener()->onChangeResourcesCount();
                result = applied(count);
                break;
            case satReinforcementAdd:
                if (!base) break;
                base->getPlayerInfo().setForceUnitCounter(base->getPlayerInfo().getForceUnitCounter() + count);
                result = applied(count);
                break;
            case satSetResourcesCount: {
                if (!base) break;
                const resources::ResourceType resource = resources::fromProto(action.resource().type());
                const auto amount = static_cast<int32_t>(action.resource().count());
                // The answer gives a total, while addResource takes a difference: 1000 told with
                // 700 held adds 300, and with 1200 held adds -200. Other resource types are left
                // as they are, yet still reported as applied.
                if (resource == resources::rtTitan || resource == resources::rtEnergy)
                    base->addResource(resource, amount - base->getResource(resource));
                if (listener()) listener()->onChangeResourcesCount();
                result = applied(resource, amount);
                break;
            }
            case satError:
                ZEV_LOG_WARNING("applyActions(): SyncAction with error '%s'.\n", action.error_text().c_str());
                break;
            case satAdditionalDroneAdd:
                if (!base) break;
                base->getDrones().addAdditionalDrone(static_cast<int32_t>(action.drone_end_timestamp()),
                                                     static_cast<int32_t>(action.drone_uid()));
                result = applied();
                break;
            case satEnabledOrExtendPremiumAdvisor:
                if (base) result = extendAdvisor(*base, action);
                break;
            case satStarShipAdd:
            case satStarShipUpgrade:
                if (base) result = type == satStarShipAdd ? addShip(*base, action) : upgradeShip(*base, action);
                break;
            case satUnitUpgrade:
                if (base) result = upgradeUnit(*base, action);
                break;
            default:
                ZEV_LOG_WARNING("applyActions(): unknown action '%d'.\n", type);
                break;
        }
        if (!result.applied) continue;
        anyApplied = true;
        // anyApplied is already set, so a reward whose building has ended does not make the answer
        // look empty.
        if (result.about && result.about->hasEnded()) continue;
        if (listener()) listener()->onOfferRewardAction(type, result.values[0], result.values[1], result.values[2]);
    }
    // The check at the top of the loop does not cover the last action, whose calls may have ended
    // this object.
    if (hasEnded()) return;
    // An empty list, or one where each action was skipped, is told as type numSyncActionTypes with
    // three -1 values.
    if (!anyApplied && listener()) listener()->onOfferRewardAction(numSyncActionTypes, -1, -1, -1);
    // Comes last, so the remaining actions are applied and told before the game restarts.
    if (restart) game_tools::restartGame();
}

}  // namespace gameAPI
