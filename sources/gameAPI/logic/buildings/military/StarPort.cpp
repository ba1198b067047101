/*
 * Runs a star port: its ships and their upgrades, the units in its store and the mercenary
 * cooldown. The ship levels feed a cached capacity that is recomputed whenever a ship is added,
 * removed or changes level. An upgrade is a process held by its ship; a new one is refused while
 * another runs, and its end comes back through onShipUpgradeFinished, which raises the level.
 * Calls that may end the port itself are run in guarded steps, so that later steps do not touch a
 * port that is gone.
 */
#include "sources/gameAPI/logic/buildings/military/StarPort.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/processes/MercenariesTimeProcess.h"
#include "sources/gameAPI/logic/processes/ProductionUnitProcess.h"
#include "sources/gameAPI/logic/processes/StarPortShipUpgradeProcess.h"
#include "sources/gameAPI/logic/units/level_params.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::protocol::ActionParam;

constexpr int32_t kShipUpgradeStart = 10;
constexpr int32_t kShipUpgradeCancel = 11;
constexpr int32_t kShipUpgradeFinishNow = 12;
// The number equals kShipUpgradeStart, but this action goes through addDeveloperAction and the
// ship actions through addStarBaseAction, so the two queues must not be mixed up.
constexpr int32_t kSetUnitsCount = 10;

void queueShipAction(int32_t action, int32_t uid, int32_t index) {
    // Ships are numbered from 1 in the protocol, so index 0 is sent as 1. loadShips takes the 1
    // off again when it reads an upgrade record.
    const ActionParam params[] = {ActionParam::makeInt("objUID", uid), ActionParam::makeInt("type", index + 1)};
    gameAPI::protocol::addStarBaseAction(action, params, 2);
}

// An entry describes a ship standing at that level: its capacity, and the price, time and port
// level needed to leave it. A ship under construction stands at 0, so entry 0 holds the price of a
// new ship.
plist::Elem shipLevel(int32_t level) {
    using namespace gameAPI::config_reader;
    return entryAt(document(ctStarPortShip).getElem("star_port_ship"), level);
}

}  // namespace

namespace gameAPI {

StarPort::StarPort(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}

void StarPort::leaveBase() {
    // The processes end first, while the port still answers their calls.
    Building::leaveBase();
    ProductionUnitProcess::forgetStarPort(this);
}

// Only addresses are compared and the process itself is not read. Every pointer the port holds to
// it is cleared, so no later call reaches a process that has ended.
void StarPort::forgetProcess(const Process* process) {
    Building::forgetProcess(process);
    if (process == mProductionProcess) mProductionProcess = nullptr;
    if (process == mMercenariesProcess) mMercenariesProcess = nullptr;
    for (Ship& ship : mShips)
        if (process == ship.upgradeProcess) ship.upgradeProcess = nullptr;
}

// A running ship upgrade answers for the whole port, even when its answer is no. The base class is
// asked only when no ship is upgrading.
bool StarPort::hasDrone() const {
    for (const Ship& ship : mShips)
        if (ship.upgradeProcess && !ship.upgradeProcess->isFinished()) return ship.upgradeProcess->hasDrone();
    return Building::hasDrone();
}

// Searches in the same order as hasDrone, so both answer for the same process.
int32_t StarPort::droneUID() const {
    for (const Ship& ship : mShips)
        if (ship.upgradeProcess && !ship.upgradeProcess->isFinished()) return ship.upgradeProcess->getDroneUID();
    return Building::droneUID();
}

// Configuration.

int32_t StarPort::getInfo_shipsMaxCount(int32_t portLevel) {
    using namespace config_reader;
    // Being static, the table is set up at the first call and shared by all ports.
    static LevelTable table(ctStarPort, "ships_max_count", 1, [](int32_t) { return "star_port"; });
    // The table's value is used only when it exists and lies within kMaxShips. Anything else falls
    // through to the document, where the problem is reported.
    if (const auto count = table.value(0, portLevel); count && *count <= static_cast<int32_t>(kMaxShips)) return *count;
    plist::Elem attr = entryAt(document(ctStarPort).getElem("star_port"), portLevel).getElem("ships_max_count");
    const int32_t count = attr.getInt(0);
    // A missing attribute gives 0, which allows no ships, and a count that is too large is cut to
    // kMaxShips.
    if (!attr.isValid() || count > static_cast<int32_t>(kMaxShips)) {
        __zev_assert(__FILE__, __LINE__, "attr.isValid() && attr.getInt() <= 4");
        return std::min(count, static_cast<int32_t>(kMaxShips));
    }
    return count;
}

int32_t StarPort::getInfo_shipMaxLevel() { return level_params::maxLevel(ctStarPortShip, "star_port_ship"); }
int32_t StarPort::getInfo_shipUpgradeMinStarPortLevel(int32_t level) {
    // Without the key the requirement is 0, so it holds back no port.
    return shipLevel(level).getElem("star_port_level").getInt(0);
}
resources::ResourceType StarPort::getInfo_shipUpgradeResourceType(int32_t level) {
    return resources::getTypeByName(shipLevel(level).getElem("cost_resource").getString(""));
}
// A missing price reads as 0, which canShipUpgrade refuses.
int32_t StarPort::getInfo_shipUpgradeResourceCount(int32_t level) { return shipLevel(level).getElem("cost").getInt(0); }
int32_t StarPort::getInfo_shipCapacity(int32_t level) { return shipLevel(level).getElem("places_count").getInt(0); }
int32_t StarPort::getInfo_shipBuildTime(int32_t level) { return level_params::duration(shipLevel(level), "build_time"); }

// Ships.

bool StarPort::validShip(int32_t index) const {
    // A bad index is reported as well as refused, so callers should pass only indices they expect
    // to exist. Looking for an upgrading ship is the job of getUpgradingShipIndex, which answers
    // -1 quietly.
    if (index >= 0 && index < getNumShips()) return true;
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < (int)mShips.size()");
    return false;
}

int32_t StarPort::getShipLevel(int32_t index) const { return validShip(index) ? mShips[static_cast<uint32_t>(index)].level : -1; }

bool StarPort::canShipBuild() const {
    if (isAnyShipUpgrading()) return false;
    if (getNumShips() >= getInfo_shipsMaxCount(mLevel)) return false;
    // The first ship needs neither resources nor a free drone, which lets onUpgradeProcessFinished
    // give one to a port that has just reached level 1.
    if (mShips.empty()) return true;
    return mStarBase->hasResource(getInfo_shipUpgradeResourceType(0), mStarBase->getStarPortShipUpgradeCost(0)) &&
           mStarBase->getDrones().hasFreeDrones(false);
}

// Adds a finished ship at level 1 and charges nothing. When the player orders a new ship,
// startShipUpgrade sets it back to level 0 and takes the price.
bool StarPort::buildShip() {
    const bool can = canShipBuild();
    if (!can) {
        __zev_assert(__FILE__, __LINE__, "canShipBuild()");
        return false;
    }
    mShips.add(Ship{1, nullptr});
    recomputeCapacity();
    return true;
}

bool StarPort::canShipUpgrade(int32_t index) const {
    if (!validShip(index) || isAnyShipUpgrading()) return false;
    // The level the ship is leaving selects the config entry: going from 2 to 3 is checked against
    // the port level, resource and cost of entry 2.
    const int32_t level = mShips[static_cast<uint32_t>(index)].level;
    if (level >= getInfo_shipMaxLevel()) return false;
    if (mLevel < getInfo_shipUpgradeMinStarPortLevel(level)) return false;
    const resources::ResourceType resource = getInfo_shipUpgradeResourceType(level);
    const int32_t cost = mStarBase->getStarPortShipUpgradeCost(level);
    // Refuses a broken entry with an unknown resource or no price, which would otherwise start an
    // upgrade for free.
    if (resource >= resources::numResourceTypes || cost <= 0) {
        __zev_assert(__FILE__, __LINE__, "resourceType < numResourceTypes && resourceCount > 0");
        return false;
    }
    return mStarBase->hasResource(resource, cost) && mStarBase->getDrones().hasFreeDrones(false);
}

// A negative index orders a new ship, any other index upgrades the ship that stands there. Both
// take the same path, since building is an upgrade from level 0 to 1.
bool StarPort::startShipUpgrade(int32_t index) {
    const bool newShip = index < 0;
    if (newShip) {
        if (!buildShip()) return false;
        index = getNumShips() - 1;
        // Level 0 marks the ship as not yet built: it selects the building price, and
        // cancelShipUpgrade removes a ship that is still at 0.
        setShipLevel(index, 0);
    }
    // A ship built for this upgrade goes again when the upgrade cannot start.
    auto refuse = [&]() {
        if (newShip) {
            mShips.removeAt(static_cast<uint32_t>(index));
            recomputeCapacity();
        }
        return false;
    };
    const bool can = canShipUpgrade(index);
    if (!can) __zev_assert(__FILE__, __LINE__, "canShipUpgrade(index)");
    if (!can || !mStarBase->getDrones().hasFreeDrones(false)) return refuse();
    Ship& ship = mShips[static_cast<uint32_t>(index)];
    if (ship.upgradeProcess) {
        __zev_assert(__FILE__, __LINE__, "!mShips[index].upgradeProcess");
        return refuse();
    }
    // A port ended as its drone is told of is neither sent nor paid for; once sent, the price is paid.
    payments::Operation payment(*mStarBase, "ship upgrade start");
    StarPortShipUpgradeProcess* process = nullptr;
    bool started = false;
    // The first step creates the process, the second stores it, queues the action and pays, and
    // the third tells the listener. The later steps depend on the port still standing after the
    // one before.
    mStarBase->runWhileObjectStands(
        *this,
        [&] {
            process = static_cast<StarPortShipUpgradeProcess*>(
                mStarBase->createProcess(Process::tStarPortShipUpgrade, this));
            return process != nullptr;
        },
        [&] {
            // The level does not change until the upgrade ends, so the time set and the price
            // taken belong to the same entry that canShipUpgrade checked.
            const int32_t level = mShips[static_cast<uint32_t>(index)].level;
            process->setTotalTime(mStarBase->getStarPortShipUpgradeTime(level));
            mShips[static_cast<uint32_t>(index)].upgradeProcess = process;
            queueShipAction(kShipUpgradeStart, mUID, index);
            payment.complete();
            mStarBase->addResource(getInfo_shipUpgradeResourceType(level),
                                   -mStarBase->getStarPortShipUpgradeCost(level));
            // Set before the listener is called, so a listener that ends the port cannot turn a
            // paid start into a refusal.
            started = true;
        },
        [&] {
            if (GameAPIEventHandler* listener = mStarBase->getListener())
                listener->onStarshipUpgradeStart(static_cast<uint32_t>(mUID), index);
        });
    // When the process was not created, refuse also takes back a ship added for this call.
    return started || refuse();
}

bool StarPort::cancelShipUpgrade(int32_t index) {
    if (!validShip(index)) return false;
    Ship& ship = mShips[static_cast<uint32_t>(index)];
    if (!ship.upgradeProcess) {
        __zev_assert(__FILE__, __LINE__, "mShips[index].upgradeProcess != __null");
        return false;
    }
    // A port ended as the drone is released keeps the upgrade and its price on the server: nothing is sent or
    // refunded. Once sent, the refund is made.
    StarPortShipUpgradeProcess* process = ship.upgradeProcess;
    payments::Operation payment(*mStarBase, "ship upgrade cancel");
    // The process is cancelled first, and the step that sends the action and refunds the price
    // follows only if that succeeds and the port still stands.
    return mStarBase->runWhileObjectStands(*this, [process] { return process->cancel(); }, [this, index, &payment] {
        Ship& cancelled = mShips[static_cast<uint32_t>(index)];
        cancelled.upgradeProcess = nullptr;
        queueShipAction(kShipUpgradeCancel, mUID, index);
        payment.complete();
        const int32_t level = cancelled.level;
        // The ship still has the level it was charged for, so the same price is the basis. The
        // division rounds down: at 50 percent, a price of 15 gives back 7.
        const int32_t refund =
            mStarBase->getStarPortShipUpgradeCost(level) * resources::getCancelRestorePercent() / 100;
        if (refund > 0) mStarBase->addResource(getInfo_shipUpgradeResourceType(level), refund);
        // A ship at level 0 was never completed, so it leaves the port with its cancelled upgrade.
        // A ship at a higher level stays as it was.
        if (level == 0) {
            mShips.removeAt(static_cast<uint32_t>(index));
            recomputeCapacity();
        }
    });
}

bool StarPort::canFinishShipUpgrade(int32_t index) const {
    return validShip(index) && canFinishProcess(mShips[static_cast<uint32_t>(index)].upgradeProcess);
}

int32_t StarPort::getNumCrystalsForFinishShipUpgrade(int32_t index) const {
    return validShip(index) ? getNumCrystalsForFinishProcess(mShips[static_cast<uint32_t>(index)].upgradeProcess) : -1;
}

bool StarPort::finishShipUpgrade(int32_t index) {
    // Finished and paid, the finish goes to the server even for a port that its completion ended.
    payments::Operation payment(*mStarBase, "ship upgrade finish");
    // Copied because the completion may end the port, and the step below must not read its members
    // then.
    const int32_t uid = mUID;
    // The action is queued only after the finish has succeeded; a failed finish sends nothing and
    // leaves the payment incomplete.
    return finishShipUpgradeWithoutAction(index) && mStarBase->runWhileStands([uid, index, &payment] {
               queueShipAction(kShipUpgradeFinishNow, uid, index);
               payment.complete();
           });
}

// Finishes for crystals but queues no action, so a caller that uses it directly has to deal with
// the server itself.
bool StarPort::finishShipUpgradeWithoutAction(int32_t index) {
    return validShip(index) && finishProcessForCrystals(mShips[static_cast<uint32_t>(index)].upgradeProcess);
}

bool StarPort::addGrantedShip() {
    // The limit here is kMaxShips and not the count allowed at the port's level. Resources, drones
    // and running upgrades are not checked either.
    if (getNumShips() >= static_cast<int32_t>(kMaxShips)) return false;
    mShips.add(Ship{1, nullptr});
    recomputeCapacity();
    mStarBase->getQuestList().updateQuestsProgress(Quest::atStarPortCapacity);
    return true;
}

bool StarPort::finishGrantedShipUpgrade(int32_t index) {
    if (!validShip(index)) return false;
    StarPortShipUpgradeProcess* process = mShips[static_cast<uint32_t>(index)].upgradeProcess;
    // Calls finishNow directly instead of finishProcessForCrystals, so this path does not go
    // through the crystal payment.
    return process && !process->isFinished() && process->canFinishNow() && process->finishNow();
}

bool StarPort::setShipLevel(int32_t index, int32_t level) {
    if (!validShip(index)) return false;
    // Level 0 is accepted because a ship under construction has it.
    if (level < 0 || level > getInfo_shipMaxLevel()) {
        ZEV_ASSERT(level >= 0 && level <= getInfo_shipMaxLevel());
        return false;
    }
    mShips[static_cast<uint32_t>(index)].level = level;
    recomputeCapacity();
    return true;
}

bool StarPort::isShipUpgrading(int32_t index) const {
    if (!validShip(index)) return false;
    const StarPortShipUpgradeProcess* process = mShips[static_cast<uint32_t>(index)].upgradeProcess;
    // The pointer alone is not enough, since a finished process can still be held until its end
    // has been handled.
    return process && !process->isFinished();
}

int32_t StarPort::getUpgradingShipIndex() const {
    for (uint32_t i = 0; i < mShips.size(); ++i)
        if (mShips[i].upgradeProcess && !mShips[i].upgradeProcess->isFinished()) return static_cast<int32_t>(i);
    return -1;
}

// Gives the full duration for the ship's current level, not the time left, and -1 when the ship is
// not upgrading.
float StarPort::getShipUpgradeTime(int32_t index) const {
    if (!isShipUpgrading(index)) return -1;
    return static_cast<float>(mStarBase->getStarPortShipUpgradeTime(mShips[static_cast<uint32_t>(index)].level));
}

float StarPort::getShipUpgradeRemainedTime(int32_t index) const {
    // Checks only that a process is held, so unlike getShipUpgradeTime it also answers for one
    // that has finished but is not yet cleared.
    if (!validShip(index) || !mShips[static_cast<uint32_t>(index)].upgradeProcess) return -1;
    return mShips[static_cast<uint32_t>(index)].upgradeProcess->getRemainedTime();
}

float StarPort::getAnyShipUpgradeRemainedTime() const {
    const int32_t index = getUpgradingShipIndex();
    // No upgrade gives 0 here, whereas getShipUpgradeRemainedTime marks that case with -1.
    return index < 0 ? 0 : getShipUpgradeRemainedTime(index);
}

int32_t StarPort::getAnyShipUpgradePercent() const {
    const int32_t index = getUpgradingShipIndex();
    if (index < 0) return 0;
    const Ship& ship = mShips[static_cast<uint32_t>(index)];
    int32_t total = mStarBase->getStarPortShipUpgradeTime(ship.level);
    const int32_t remained = static_cast<int32_t>(ship.upgradeProcess->getRemainedTime());
    // Keeps the division below from dividing by zero.
    if (total < 1) total = 1;
    // With a total of 200 and 50 remaining, 150 * 100 / 200 gives 75. The total is looked up anew
    // and may be shorter than the time remaining: 100 against 120 would give -20, which is raised
    // to 0.
    return std::clamp((total - remained) * 100 / total, 0, 100);
}

// Finds the ship by its process, frees it and raises its level by one. Returns false for a process
// that no ship holds and for a port that has already ended.
bool StarPort::onShipUpgradeFinished(StarPortShipUpgradeProcess* process) {
    if (hasEnded()) return false;
    if (!process) {
        __zev_assert(__FILE__, __LINE__, "upgradeProcess");
        return false;
    }
    for (uint32_t i = 0; i < mShips.size(); ++i) {
        if (mShips[i].upgradeProcess != process) continue;
        // Cleared before the level changes and the listener is told, so the listener already sees
        // a ship that is free to upgrade again.
        mShips[i].upgradeProcess = nullptr;
        if (!setShipLevel(static_cast<int32_t>(i), mShips[i].level + 1)) return false;
        // Ended by a script that heard it: the port counts for nothing further.
        return mStarBase->runWhileObjectStands(
            *this,
            [this, i] {
                if (GameAPIEventHandler* listener = mStarBase->getListener())
                    listener->onStarshipUpgradeComplete(static_cast<uint32_t>(mUID), static_cast<int32_t>(i));
            },
            [this, process] {
                mStarBase->addExpForTime(process->getTotalTime());
                mStarBase->getQuestList().updateQuestsProgress(Quest::atStarPortCapacity);
            });
    }
    return false;
}

bool StarPort::onUpgradeProcessFinished(UpgradeProcess* process) {
    if (!Building::onUpgradeProcessFinished(process)) return false;
    // Only a port without ships gets one here, so ships it already has are not added to.
    if (mLevel == 1 && mShips.empty()) return buildShip();
    return true;
}

// Stored units and capacity.

void StarPort::recomputeCapacity() {
    // Adds up the ships, the capacity boost and the corporation bonus: ships of 20 and 30 with a
    // boost of 10 and a bonus of 5 make 65. The result is cached, so a change in any of these
    // parts shows only after another call.
    int32_t capacity = 0;
    for (const Ship& ship : mShips) capacity += getInfo_shipCapacity(ship.level);
    capacity += static_cast<int32_t>(mStarBase->getMiniBoostValue(MiniBoost::makeKey(MiniBoost::mbpCapacity, -1)));
    capacity += mStarBase->getCorporationInfo().getPlayerCapacityBonus();
    mCapacity = capacity;
}

int32_t StarPort::getStoredUnitsSpaceSize() const {
    // Summed anew on each call, because the places a unit takes are looked up for its current
    // research level, which can change while it is stored.
    int32_t space = 0;
    for (const StoredUnit& unit : mStoredUnits)
        space += unit.count *
                 units::getUnitPlacesCount(unit.unitType, BaseUnitResearch::getUnitCurrentLevel(unit.unitType, mStarBase));
    return space;
}

int32_t StarPort::getStoredUnitIndex(int32_t unitType) const {
    ZEV_ASSERT(unitType >= 0 && unitType < units::numUnitTypes);
    // addStoredUnits keeps one group per unit type, so the first match is the only one. The index
    // should not be kept across a removal, which can drop a group.
    for (uint32_t i = 0; i < mStoredUnits.size(); ++i)
        if (mStoredUnits[i].unitType == unitType) return static_cast<int32_t>(i);
    return -1;
}

int32_t StarPort::getStoredUnitType(int32_t index) const {
    if (index < 0 || index >= getNumStoredUnitGroups()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mStoredUnits.size()");
        // The value numUnitTypes lies just past the last type and marks a bad index.
        return units::numUnitTypes;
    }
    return mStoredUnits[static_cast<uint32_t>(index)].unitType;
}

int32_t StarPort::getStoredUnitCount(int32_t index) const {
    if (index < 0 || index >= getNumStoredUnitGroups()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mStoredUnits.size()");
        return 0;
    }
    return mStoredUnits[static_cast<uint32_t>(index)].count;
}

bool StarPort::hasUnitInStore(int32_t unitType, int32_t count) const {
    // A count of 0 is answered with false, even for a type that is in store.
    if (count <= 0 || unitType < 0 || unitType >= units::numUnitTypes) return false;
    const int32_t index = getStoredUnitIndex(unitType);
    return index >= 0 && mStoredUnits[static_cast<uint32_t>(index)].count >= count;
}

// Does not check for free space; a caller that must respect the capacity limits the count first,
// as dev_setUnits does.
bool StarPort::addStoredUnits(int32_t unitType, int32_t count) {
    if (unitType < 0 || unitType >= units::numUnitTypes || count <= 0) {
        __zev_assert(__FILE__, __LINE__, "unitType < numUnitTypes && count > 0");
        return false;
    }
    int32_t index = getStoredUnitIndex(unitType);
    if (index < 0) {
        // A new group starts at 0 and gets its units from the common addition below. A store that
        // takes no further group refuses the whole call.
        if (!mStoredUnits.add(StoredUnit{unitType, 0})) return false;
        index = getNumStoredUnitGroups() - 1;
    }
    mStoredUnits[static_cast<uint32_t>(index)].count += count;
    return true;
}

bool StarPort::removeUnitFromStore(int32_t unitType, int32_t count) {
    if (unitType < 0 || unitType >= units::numUnitTypes || count <= 0) {
        ZEV_ASSERT(unitType < units::numUnitTypes && count >= 0);
        return false;
    }
    const int32_t index = getStoredUnitIndex(unitType);
    if (index < 0) return false;
    StoredUnit& unit = mStoredUnits[static_cast<uint32_t>(index)];
    // All or nothing: asking for 5 when 3 are stored removes none.
    if (unit.count < count) {
        __zev_assert(__FILE__, __LINE__, "mStoredUnits[i].count >= count");
        return false;
    }
    unit.count -= count;
    // Empty groups are dropped, so a type that is listed in the store has at least one unit.
    if (unit.count == 0) mStoredUnits.removeAt(static_cast<uint32_t>(index));
    return true;
}

bool StarPort::dev_setUnits(int32_t unitType, int32_t count) {
    if (!mStarBase->isDeveloper() || unitType < 0 || unitType >= units::numUnitTypes || count < 0) {
        __zev_assert(__FILE__, __LINE__,
                     "getStarBase()->isDeveloper() && unitType < units::numUnitTypes && count >= 0");
        return false;
    }
    // The store changes first; the server is told the count the store holds afterwards, and nothing when the
    // change could not be made.
    const int32_t index = getStoredUnitIndex(unitType);
    // A type without a group counts as 0 present, so the change below is worked out from the
    // difference.
    const int32_t present = index < 0 ? 0 : mStoredUnits[static_cast<uint32_t>(index)].count;
    int32_t result = count;
    if (present > count) {
        if (!removeUnitFromStore(unitType, present - count)) return false;
    } else if (present < count) {
        int32_t toAdd = count - present;
        const int32_t places =
            units::getUnitPlacesCount(unitType, BaseUnitResearch::getUnitCurrentLevel(unitType, mStarBase));
        const int32_t freeSpace = getTotalFreeSpace();
        // Adds as many as fit. With 4 present, 10 wanted, 3 places each and 10 free, the 6 missing
        // units would need 18 places, so 3 are added and the result is 7. The test on places
        // avoids a division by zero.
        if (freeSpace < toAdd * places) toAdd = places > 0 ? freeSpace / places : 0;
        if (toAdd < 1 || !addStoredUnits(unitType, toAdd)) return false;
        result = present + toAdd;
    }
    // Unit types are sent counted from 1. A count that already matched is sent as well.
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID),
                                  ActionParam::makeInt("unit_type", unitType + 1), ActionParam::makeInt("count", result)};
    protocol::addDeveloperAction(kSetUnitsCount, params, 3);
    return true;
}

// Mercenaries cooldown.

float StarPort::getTotalMercenariesProcessTime() const {
    return mMercenariesProcess ? static_cast<float>(mMercenariesProcess->getTotalTime()) : -1;
}

float StarPort::getRemainedMercenariesProcessTime() const {
    return mMercenariesProcess ? mMercenariesProcess->getRemainedTime() : -1;
}

bool StarPort::finishMercenariesProcess() {
    if (hasEnded() || !mMercenariesProcess) return false;
    if (!mMercenariesProcess->finishNow()) return false;
    // The finish may already have cleared this through onMercenariesCooldownFinished; setting it
    // again covers a finish that did not.
    mMercenariesProcess = nullptr;
    return true;
}

bool StarPort::onMercenariesCooldownFinished(MercenariesTimeProcess* process) {
    if (hasEnded()) return false;
    if (!process) {
        __zev_assert(__FILE__, __LINE__, "timeProcess && mMercenariesProcess == timeProcess");
        return false;
    }
    // A cooldown the port does not hold ends unheard.
    if (process != mMercenariesProcess) return false;
    // Cleared before the listener is told, so a listener that asks for the remaining time gets -1.
    mMercenariesProcess = nullptr;
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onMercenariesCooldownExpired(mUID);
    return true;
}

// Loading.

bool StarPort::loadShips(const game_logic::builds::Build& info) {
    const int32_t maxShips = getInfo_shipsMaxCount(mLevel);
    for (const auto& record : info.star_ships()) {
        // One record too many fails the load, but the ships already read stay, and the capacity is
        // computed for them.
        if (getNumShips() >= maxShips) {
            __zev_assert(__FILE__, __LINE__, "getNumShips() < maxNumShips");
            recomputeCapacity();
            return false;
        }
        // Ids are expected to run 1, 2, 3 in order. A gap is only reported, and the ship still
        // takes the next place in the list.
        if (static_cast<int32_t>(record.id()) != getNumShips() + 1)
            __zev_assert(__FILE__, __LINE__, "starShipId == mShips.size()");
        mShips.add(Ship{static_cast<int32_t>(record.level()), nullptr});
    }
    // The loop stores the levels directly without setShipLevel, so the capacity is computed once
    // at the end.
    recomputeCapacity();
    if (!info.has_upgrade_star_ship_process()) return true;
    const auto& record = info.upgrade_star_ship_process();
    auto* process = static_cast<StarPortShipUpgradeProcess*>(Process::create(Process::tStarPortShipUpgrade, mStarBase, this));
    const int32_t index = static_cast<int32_t>(record.star_ship_id()) - 1;
    // The order matters: the index is checked before the ship is looked up, and the record is
    // loaded only for an existing ship without an upgrade.
    const bool res = process && index >= 0 && index < getNumShips() &&
                     !mShips[static_cast<uint32_t>(index)].upgradeProcess && process->load(record);
    if (!res) {
        ZEV_ASSERT(res);
        // No ship holds this process yet, so it has to be ended here when loading fails.
        lifetime::end(process);
        return false;
    }
    mShips[static_cast<uint32_t>(index)].upgradeProcess = process;
    return true;
}

bool StarPort::loadOwnRecords(const game_logic::builds::Build& info) {
    for (const auto& record : info.units())
        if (!addStoredUnits(units::fromProto(static_cast<int32_t>(record.type())), static_cast<int32_t>(record.count())))
            return false;
    // A queue without tasks would end at the first step: it takes no place in the base's process list.
    if (info.production_unit_tasks_size() == 0) return true;
    auto* process = static_cast<ProductionUnitProcess*>(Process::create(Process::tProductionUnit, mStarBase, this));
    // The record of the running production is optional: null is passed without one, and the tasks
    // come from the building's info.
    const bool res = process && process->loadProductionQueue(
                                    info.has_production_unit_process() ? &info.production_unit_process() : nullptr, info);
    if (!res) {
        ZEV_ASSERT(res);
        lifetime::end(process);
        return false;
    }
    // Stored only after the queue has loaded, so the port does not keep a process that was ended
    // above.
    mProductionProcess = process;
    return true;
}

bool StarPort::load(const game_logic::builds::Build* info) {
    if (!Building::load(info)) return false;
    bool result = loadShips(*info);
    // A base that cannot change needs only its ships; stored units, production and cooldown are
    // left out.
    if (!mStarBase->canChange()) return result;
    // Failed ships skip the units and the queue, but the cooldown below is still restored and the
    // failure is returned at the end.
    if (result) result = loadOwnRecords(*info);
    if (info->has_mercenaries_end_time() &&
        static_cast<int64_t>(info->mercenaries_end_time()) > GSProtocol::getServerTimeCurrent()) {
        // Created only for an end time still ahead, so a cooldown that ran out before loading
        // leaves the pointer null.
        mMercenariesProcess = static_cast<MercenariesTimeProcess*>(Process::create(Process::tMercTime, mStarBase, this));
        if (mMercenariesProcess) mMercenariesProcess->setEndTime(info->mercenaries_end_time());
    }
    return result;
}

}  // namespace gameAPI
