#pragma once

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"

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
