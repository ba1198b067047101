#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

class BaseTotem : public Building {
public:
    BuildingGroup getBuildingGroup() const override { return bgTotem; }

protected:
    BaseTotem(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

ZEV_LEAF_BUILDING(AmplifyingTower, BaseTotem, btAmplifyingTower);

}  // namespace gameAPI
