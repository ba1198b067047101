/*
 * Creates the processes of a base and holds the behaviour they share: finishing, cancelling, the
 * crystal price, the drone and the elapsed-time clock. Process::create checks its arguments,
 * construct picks the class for the type and owner, and the base then takes the process into its
 * list. After that update moves the clock and calls onFinish when time is up, while finishNow gets
 * there early. mFinished says the clock is over; hasEnded is a separate state of the object
 * itself.
 */
#include "sources/gameAPI/logic/processes/Process.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/garbage/RemoveGarbageProcess.h"
#include "sources/gameAPI/logic/processes/LimitedTimeProcess.h"
#include "sources/gameAPI/logic/processes/MercenariesTimeProcess.h"
#include "sources/gameAPI/logic/processes/MiningProcess.h"
#include "sources/gameAPI/logic/processes/ProductionTechProcess.h"
#include "sources/gameAPI/logic/processes/ProductionUnitProcess.h"
#include "sources/gameAPI/logic/processes/StarPortShipUpgradeProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeTechProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeUnitProcess.h"
#include "sources/gameAPI/logic/processes/UpgradeProcess.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace {

// getTypeName indexes this by the type's number, so the order must follow Process::Type and a new
// type needs its name at the matching place.
const char* const gProcessTypeNames[] = {
    "Upgrade",   "Mining",   "ProductionUnit", "UpgradeUnit",    "StarPortShipUpgrade", "RemoveGarbage",
    "LimitedTime", "MercTime", "ProductionTech", "UpgradeTech", "numProcessTypes",
};

// Reads the owner's object type, so the owner must not be null; any other kind of object gives
// null.
gameAPI::Building* asBuilding(gameAPI::BaseObjectUID* owner) {
    return owner->getObjectType() == gameAPI::BaseObject::otBuilding ? static_cast<gameAPI::Building*>(owner)
                                                                      : nullptr;
}

// Each case builds its process only when the owner is of the class that process works on. The new
// object belongs to the caller until the base has accepted it.
gameAPI::Process* construct(gameAPI::Process::Type type, gameAPI::StarBase* starBase, gameAPI::BaseObjectUID* owner) {
    using namespace gameAPI;
    Building* building = asBuilding(owner);
    switch (type) {
        case Process::tUpgrade:
            if (building) return new UpgradeProcess(starBase, building);
            break;
        case Process::tMining:
            // Being a building is not enough here: the cast tests for the particular class, and an
            // owner of another class gives null and falls to the assertion below.
            if (auto* mine = dynamic_cast<BaseMine*>(owner)) return new MiningProcess(starBase, mine);
            break;
        case Process::tLimitedTime:
            if (building) return new LimitedTimeProcess(starBase, building);
            break;
        case Process::tMercTime:
            if (auto* port = dynamic_cast<StarPort*>(owner)) return new MercenariesTimeProcess(starBase, port);
            break;
        case Process::tProductionUnit:
            if (auto* port = dynamic_cast<StarPort*>(owner)) return new ProductionUnitProcess(starBase, port);
            break;
        case Process::tStarPortShipUpgrade:
            if (auto* port = dynamic_cast<StarPort*>(owner)) return new StarPortShipUpgradeProcess(starBase, port);
            break;
        case Process::tUpgradeUnit:
            if (auto* researcher = dynamic_cast<BaseUnitResearch*>(owner))
                return new UpgradeUnitProcess(starBase, researcher);
            break;
        case Process::tProductionTech:
            if (auto* techCenter = dynamic_cast<TechCenter*>(owner)) return new ProductionTechProcess(starBase, techCenter);
            break;
        case Process::tRemoveGarbage:
            if (owner->getObjectType() == BaseObject::otGarbage)
                return new RemoveGarbageProcess(starBase, static_cast<Garbage*>(owner));
            break;
        case Process::tUpgradeTech:
            if (auto* techCenter = dynamic_cast<TechCenter*>(owner)) return new UpgradeTechProcess(starBase, techCenter);
            break;
        default:
            break;
    }
    // Reached both by a type without a case and by a known type whose owner is of the wrong class.
    ZEV_ASSERT(!"Unknown process type!");
    return nullptr;
}

}  // namespace

namespace gameAPI {

Process::Process(StarBase* starBase, BaseObjectUID* owner, bool needsDrone)
    : BaseObject("process", starBase), mNeedsDrone(needsDrone), mOwner(owner) {
    ZEV_ASSERT(owner != nullptr);
}

// Cuts the links from both sides, the base's list and the owner's own record of the process, since
// either would otherwise go on pointing at a process that has left.
void Process::leaveBase() {
    mStarBase->removeProcess(this);
    if (mOwner && mOwner->getObjectType() == otBuilding) static_cast<Building*>(mOwner)->forgetProcess(this);
    if (mOwner && mOwner->getObjectType() == otGarbage) static_cast<Garbage*>(mOwner)->forgetProcess(this);
}

Process* Process::create(Type type, StarBase* starBase, BaseObjectUID* owner) {
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return nullptr;
    }
    // The owner has to be known non-null from here on, as hasEnded and construct use it unchecked.
    if (type < 0 || type >= numProcessTypes || !owner) {
        ZEV_ASSERT(type < numProcessTypes && owner && starBase);
        return nullptr;
    }
    // An ended owner starts nothing.
    if (owner->hasEnded()) return nullptr;
    Process* process = construct(type, starBase, owner);
    if (process && !starBase->addProcess(process)) {
        // A process the full list refused would never be stepped nor freed.
        delete process;
        return nullptr;
    }
    return process;
}

const char* Process::getTypeName(const Process* process) {
    // A null process becomes type -1 and so takes the same way out as a negative type.
    const int32_t type = process ? process->getType() : -1;
    if (type < 0) return "InvalidType";
    // Counted from the table itself, so a type past the last name gives "InvalidType" and not a
    // read beyond the end.
    constexpr int32_t numNames = static_cast<int32_t>(sizeof(gProcessTypeNames) / sizeof(gProcessTypeNames[0]));
    ZEV_ASSERT(type >= 0 && type < numNames);
    return type < numNames ? gProcessTypeNames[type] : "InvalidType";
}

// Clearing mFinished lets a process that had run out run again under its new owner. The previous
// owner is not told, and time already counted by a subclass is not reset here.
bool Process::setOwner(BaseObjectUID* owner) {
    mOwner = owner;
    mFinished = false;
    return true;
}

int32_t Process::getNumCrystalsForFinish() const {
    if (mFinished) return -1;
    const int32_t seconds = static_cast<int32_t>(getRemainedTime());
    if (seconds < 1) return -1;
    const Type type = getType();
    // The free limit is in minutes and is held against the total time, not the time left. With a
    // limit of 5, an upgrade of 300 seconds is free from its start, while one of 600 still has its
    // price with 10 seconds to go.
    if ((type == tUpgrade || type == tStarPortShipUpgrade) &&
        getTotalTime() <= resources::getFreeTimeForUpgrade() * 60)
        return 0;
    return resources::getNumCrystalsForTime(seconds);
}

bool Process::finishNow() {
    if (hasEnded()) return false;
    if (!canFinishNow()) {
        ZEV_ASSERT(canFinishNow());
        return false;
    }
    // onFinish comes before end() so that the owner's handler works on a process that has not
    // ended yet. No crystals are taken in this method; paying is up to the caller.
    onFinish();
    end();
    return true;
}

bool Process::cancel() {
    if (hasEnded()) return false;
    // The base hears of the stop once, and not at all if the clock had already run out. Further
    // calls still return true until the process has ended.
    if (!mFinished) {
        mStarBase->onProcessStopped(this);
        mFinished = true;
    }
    return true;
}

void Process::attachDrone() {
    Drones& drones = mStarBase->getDrones();
    // -1 means no drone chosen. A drone once chosen is kept, and while the id is still -1 a later
    // call asks again.
    if (mNeedsDrone && mDroneUID == -1) mDroneUID = drones.getFreeDroneUID();
    // An id that came from loadDrone passes through here too, so mHasDrone tells whether the base
    // really has that drone.
    if (mDroneUID != -1) mHasDrone = drones.hasDrone(mDroneUID);
}

// A record without an id belongs to a process that runs without a drone; clearing mNeedsDrone
// keeps attachDrone from assigning one. It therefore has to run before attachDrone.
void Process::loadDrone(bool hasDroneId, uint32_t droneId) {
    if (hasDroneId) {
        mDroneUID = static_cast<int32_t>(droneId);
    } else {
        mNeedsDrone = false;
    }
}

ElapsedTimeProcess::ElapsedTimeProcess(StarBase* starBase, BaseObjectUID* owner, bool needsDrone, int32_t total)
    : Process(starBase, owner, needsDrone), mTotal(total) {}

bool ElapsedTimeProcess::update(float dt) {
    if (mFinished || hasEnded()) return false;
    mElapsed += dt;
    // A total of 0 is over at the first update.
    if (mElapsed < static_cast<float>(mTotal)) return true;
    // Set before onFinish, so an update made from inside the handler or after it returns at once
    // and the owner is not told twice.
    mFinished = true;
    onFinish();
    return false;
}

// The last step usually carries mElapsed past the total, hence the floor at 0.
float ElapsedTimeProcess::getRemainedTime() const {
    const float left = static_cast<float>(mTotal) - mElapsed;
    return left < 0 ? 0 : left;
}

int32_t ElapsedTimeProcess::getPercent() const {
    // Totals below 2 divide by 1, which keeps a total of 0 from dividing by zero. Otherwise 45 of
    // 180 seconds gives 25, and the clamp holds an overshoot at 100.
    const float divisor = mTotal < 2 ? 1.0f : static_cast<float>(mTotal);
    return std::clamp(static_cast<int32_t>(mElapsed * 100 / divisor), 0, 100);
}

// Replaces the constructor's total as well. A record whose passed time has reached its total is
// not finished here: the next update does that and calls onFinish.
void ElapsedTimeProcess::loadTimes(uint32_t passed, uint32_t total) {
    mElapsed = static_cast<float>(passed);
    mTotal = static_cast<int32_t>(total);
}

}  // namespace gameAPI
