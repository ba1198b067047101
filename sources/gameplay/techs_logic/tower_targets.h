#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"

// The towers an EMP strike or a hacking holds, by building uid: at most eight, each looked up again when used so
// that a tower ended meanwhile is skipped.
class TowerTargets {
public:
    static constexpr uint32_t kMaxTargets = 8;

    // Appends the listed tower that is neither destroyed nor upgrading nor blocked in the way `blocked` tells; a
    // ninth raises "canAdd()".
    template <class Blocked>
    void add(int32_t buildingUID, Blocked&& blocked);
    uint32_t size() const { return mUIDs.size(); }
    // Calls fn(tower) for every target tower that can still be hit, until fn answers false (the caller ended).
    template <class F>
    void forEachHittable(F&& fn) const;

private:
    static towers_logic::TowerLogicBase* findTower(int32_t buildingUID);
    void append(int32_t buildingUID);

    SimpleArray<int32_t, kMaxTargets> mUIDs;
};

template <class Blocked>
void TowerTargets::add(int32_t buildingUID, Blocked&& blocked) {
    towers_logic::TowerLogicBase* tower = findTower(buildingUID);
    if (!tower || tower->isStateDestroyed() || tower->getModel()->isUpgrading() || blocked(tower)) return;
    append(buildingUID);
}

template <class F>
void TowerTargets::forEachHittable(F&& fn) const {
    const SimpleArray<int32_t, kMaxTargets> uids = mUIDs;
    for (int32_t uid : uids) {
        towers_logic::TowerLogicBase* tower = findTower(uid);
        if (tower && !tower->isStateDestroyed() && tower->hasAppeared() && !fn(tower)) return;
    }
}
