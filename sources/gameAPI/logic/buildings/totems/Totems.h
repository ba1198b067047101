#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

// A totem strengthens a property of the buildings of one group around it.
class BaseTotem : public Building {
public:
    enum TargetProperty : int32_t { tpDPS = 0, tpNumProperties };

    BuildingGroup getBuildingGroup() const override { return bgTotem; }

    // "buildings" of the daily-rewards document, element level - 1. Without a table for the type (logged) the
    // totem acts on nothing: group numBuildingGroups, tpNumProperties, radius and value 0.
    static BuildingGroup getInfo_targetType(BuildingType type, int32_t level);
    static int32_t getInfo_targetProperty(BuildingType type, int32_t level);
    static float getInfo_actionRadius(BuildingType type, int32_t level);
    // The value truncated to a whole number.
    static int32_t getInfo_actionValue(BuildingType type, int32_t level);

protected:
    BaseTotem(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

ZEV_LEAF_BUILDING(AmplifyingTower, BaseTotem, btAmplifyingTower);

}  // namespace gameAPI
