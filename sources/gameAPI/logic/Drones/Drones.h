#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_array.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class Process;
class StarBase;

// The base's drones: one per drone pod and the rented ones. Every drone-bound process takes a free drone and
// gives it back when it stops.
class Drones {
public:
    struct Drone {
        int32_t endTime = -1;  // server seconds a rented drone leaves; -2 rented without end; -1 a pod's drone
        int32_t uid = -1;
        int32_t targetUID = -1;  // the object the drone works on; -1 free
    };
    static constexpr uint32_t kMaxDrones = 32;
    static constexpr int32_t kPodDrone = -1;
    static constexpr int32_t kNoEnd = -2;

    explicit Drones(StarBase* starBase) : mStarBase(starBase) {}

    void addBaseDrone(int32_t uid);
    // Pod drones live as long as their pod.
    void removeBaseDrone(int32_t uid);
    // Own mode: the rented drones of the answer.
    void load(const game_logic::profile_data::ProfileData& info);
    // Rents a drone until the end time (kNoEnd: without end); uid -1 draws a fresh one.
    void addAdditionalDrone(int32_t endTime, int32_t uid);

    int32_t getDronesCount() const { return static_cast<int32_t>(mBaseDrones.size()); }
    int32_t getDronesCountWithAdditional() const;
    int32_t getFreeDronesCount() const;
    bool hasFreeDrones(bool countExpired) const;
    int32_t getAdditionalDronesCount() const { return static_cast<int32_t>(mAdditionalDrones.size()); }
    const Drone* getAdditionalDrone(int32_t index) const;
    int32_t getExpiredDronesCount() const { return static_cast<int32_t>(mExpiredDrones.size()); }
    bool hasDrone(int32_t uid) const;
    int32_t getFreeDroneUID() const;

    void assignDrone(const Process* process);
    void releaseDrone(const Process* process, bool assertIfMissing);
    // Lets rented drones whose time is over leave; answers whether any left.
    bool update();
    // A newly set listener hears of every rented drone again.
    void announce() const;

    // Drone bonuses of entry n of the premium advisor's "drones".
    static int32_t getDronesBuildCostDecreasePercent(int32_t numDrones);
    static int32_t getDronesBuildTimeSpeedupPercent(int32_t numDrones);
    static int32_t getDronesUnitsUpgradeCostDecreasePercent(int32_t numDrones);
    static int32_t getDronesUnitsUpgradeTimeSpeedupPercent(int32_t numDrones);

private:
    Drone* findDrone(int32_t uid);
    void notifyStateChanged() const;

    SimpleArray<Drone, kMaxDrones> mBaseDrones;
    SimpleArray<Drone, kMaxDrones> mAdditionalDrones;
    SimpleArray<Drone, kMaxDrones> mExpiredDrones;
    StarBase* mStarBase;
};

}  // namespace gameAPI
