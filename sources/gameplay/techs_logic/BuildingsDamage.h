#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/buildings/Building.h"

namespace gameAPI {
class Module;
}

// A technology's damage factor per building type: the level's "rates" weight of the building's objects group,
// raised by the module's attack bonus for that building; 0 for buildings of no group.
class BuildingsDamage {
public:
    void setup(int32_t techType, int32_t level, const gameAPI::Module* module);
    float get(int32_t buildingType) const;

private:
    float mFactors[gameAPI::Building::numBuildingTypes] = {};
};
