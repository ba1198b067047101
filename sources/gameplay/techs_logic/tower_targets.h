#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_array.h"

namespace towers_logic {
class TowerLogicBase;
}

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

#include "sources/gameplay/techs_logic/tower_targets.inl"
