/*
 * Tracks which of a base's drones are free, busy or expired, and reads the configured drone
 * bonuses. A drone is free while its targetUID is -1: a caller picks one with getFreeDroneUID,
 * assignDrone marks it with the UID of the process's owner, and releaseDrone clears the mark.
 * update moves rented drones past their end time into the expired list, where findDrone no longer
 * sees them. Changes are passed on to the listener of the star base, if it has one.
 */
#include "sources/gameAPI/logic/Drones/Drones.h"

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/BaseObject.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace {

// Key of one drone bonus; a missing entry or key reads 0.
int32_t readBonus(int32_t numDrones, const char* key) {
    // The drone count is itself the index, so 0 drones read entry 0 and 3 drones read entry 3.
    plist::Elem drones = plist::Elem(config::get(ctAdvisorPremium)).getElem("drones");
    return drones.getElemByIndex(numDrones).getElem(key).getInt(0);
}

}  // namespace

namespace gameAPI {

void Drones::addBaseDrone(int32_t uid) {
    Drone drone;
    // targetUID keeps its default of -1, so a new pod drone is free at once.
    drone.endTime = kPodDrone;
    drone.uid = uid;
    mBaseDrones.add(drone);
}

void Drones::removeBaseDrone(int32_t uid) {
    for (uint32_t i = 0; i < mBaseDrones.size(); ++i) {
        if (mBaseDrones[i].uid != uid) continue;
        mBaseDrones.removeAt(i);
        return;
    }
}

// Appends without clearing the list and without calling the listener; announce is what tells a
// listener about these drones.
void Drones::load(const game_logic::profile_data::ProfileData& info) {
    for (const auto& record : info.additional_drones()) {
        Drone drone;
        drone.endTime = record.has_end_time() ? static_cast<int32_t>(record.end_time()) : kNoEnd;
        drone.uid = static_cast<int32_t>(record.uid());
        mAdditionalDrones.add(drone);
    }
}

void Drones::addAdditionalDrone(int32_t endTime, int32_t uid) {
    // A UID is drawn even when the caller brings one, which keeps the generator moving in step;
    // the drawn UID is expected to equal the caller's.
    const int32_t newUID = BaseObjectUID::generateUID();
    if (uid != -1) ZEV_ASSERT(newUID == uid);
    Drone drone;
    drone.endTime = endTime;
    drone.uid = uid != -1 ? uid : newUID;
    mAdditionalDrones.add(drone);
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onSpawnAdditionalDron(drone.uid);
}

int32_t Drones::getDronesCountWithAdditional() const {
    return static_cast<int32_t>(mBaseDrones.size() + mAdditionalDrones.size());
}

int32_t Drones::getFreeDronesCount() const {
    int32_t count = 0;
    // Each comparison adds 1 or 0: two pod drones with one busy, plus one idle rented drone, give
    // 2.
    for (const Drone& drone : mBaseDrones) count += drone.targetUID == -1;
    for (const Drone& drone : mAdditionalDrones) count += drone.targetUID == -1;
    return count;
}

bool Drones::hasFreeDrones(bool countExpired) const {
    // Expired drones count whatever their targetUID was when they left.
    return getFreeDronesCount() + (countExpired ? static_cast<int32_t>(mExpiredDrones.size()) : 0) > 0;
}

const Drones::Drone* Drones::getAdditionalDrone(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(mAdditionalDrones.size())) {
        // The if does the range check, so a bad index gives null even where the assertion lets
        // execution go on.
        ZEV_ASSERT(index >= 0 && index < static_cast<int32_t>(mAdditionalDrones.size()));
        return nullptr;
    }
    return &mAdditionalDrones[index];
}

// findDrone only reads the lists, so casting away const changes nothing here.
bool Drones::hasDrone(int32_t uid) const { return const_cast<Drones*>(this)->findDrone(uid) != nullptr; }

Drones::Drone* Drones::findDrone(int32_t uid) {
    for (Drone& drone : mBaseDrones)
        if (drone.uid == uid) return &drone;
    for (Drone& drone : mAdditionalDrones)
        if (drone.uid == uid) return &drone;
    return nullptr;
}

// Pod drones go first, then a rented one without end, then the rented one that stays longest: with
// free drones ending at 500 and 900, the second is picked. Nothing is reserved here, so until
// assignDrone runs a second call gives the same UID. The answer is -1 when all are busy.
int32_t Drones::getFreeDroneUID() const {
    for (const Drone& drone : mBaseDrones)
        if (drone.targetUID == -1) return drone.uid;
    const Drone* best = nullptr;
    for (const Drone& drone : mAdditionalDrones) {
        if (drone.targetUID != -1) continue;
        if (drone.endTime == kNoEnd) return drone.uid;
        if (!best || drone.endTime > best->endTime) best = &drone;
    }
    return best ? best->uid : -1;
}

void Drones::assignDrone(const Process* process) {
    if (!process || !process->hasDrone()) return;
    Drone* drone = findDrone(process->getDroneUID());
    const bool ok = drone != nullptr;
    ZEV_ASSERT(ok);
    if (!ok) return;
    // A process without an owner leaves the target at -1, and the drone goes on counting as free.
    drone->targetUID = process->getOwner() ? process->getOwner()->getUID() : -1;
    notifyStateChanged();
}

void Drones::releaseDrone(const Process* process, bool assertIfMissing) {
    if (!process || process->getDroneUID() == -1 || !process->hasDrone()) return;
    Drone* drone = findDrone(process->getDroneUID());
    if (!drone) {
        // A rented drone may have expired while its process ran, and update has then taken it out
        // of the searched lists. Callers that expect this pass false.
        if (assertIfMissing) __zev_assert(__FILE__, __LINE__, "false");
        return;
    }
    drone->targetUID = -1;
    notifyStateChanged();
}

bool Drones::update() {
    const int64_t now = GSProtocol::getServerTimeCurrent();
    bool anyLeft = false;
    // A listener's call may end the base: the walk stops there.
    // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
    for (uint32_t i = 0; i < mAdditionalDrones.size() && !mStarBase->hasEnded();) {
        // A copy, so the UID and end time stay at hand through the listener call and the removal.
        const Drone drone = mAdditionalDrones[i];
        // kNoEnd is tested first because -2 lies before any server time and would look expired. A
        // drone ending at 1000 still stays at 1000 and leaves at 1001.
        if (drone.endTime == kNoEnd || drone.endTime >= now) {
            ++i;
            continue;
        }
        if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onRemoveAdditionalDrone(drone.uid);
        mExpiredDrones.add(drone);
        // i is not advanced, since after the removal this place can hold a drone not yet checked.
        mAdditionalDrones.removeAtFast(i);
        anyLeft = true;
    }
    if (anyLeft) notifyStateChanged();
    return anyLeft;
}

void Drones::announce() const {
    GameAPIEventHandler* listener = mStarBase->getListener();
    if (!listener) return;
    for (const Drone& drone : mAdditionalDrones) {
        // The spawn is told before the target, so the listener already knows the UID the second
        // call refers to.
        listener->onSpawnAdditionalDron(drone.uid);
        if (drone.targetUID != -1) listener->onAdditionalDroneGainedTarget(drone.uid, drone.targetUID);
    }
}

void Drones::notifyStateChanged() const {
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onDronesStateChanged();
}

int32_t Drones::getDronesBuildCostDecreasePercent(int32_t n) { return readBonus(n, "build_cost_decrease_percent"); }
int32_t Drones::getDronesBuildTimeSpeedupPercent(int32_t n) { return readBonus(n, "build_time_speedup_percent"); }
int32_t Drones::getDronesUnitsUpgradeCostDecreasePercent(int32_t n) {
    return readBonus(n, "units_upgrade_cost_decrease_percent");
}
int32_t Drones::getDronesUnitsUpgradeTimeSpeedupPercent(int32_t n) {
    return readBonus(n, "units_upgrade_time_speedup_percent");
}

}  // namespace gameAPI
