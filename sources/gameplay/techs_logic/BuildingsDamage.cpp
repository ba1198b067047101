/*
 * Precomputes one damage factor per building type, so that a hit costs only an array read. Call
 * setup again whenever level or module changes; until the first call every factor is 0.
 */
#include "sources/gameplay/techs_logic/BuildingsDamage.h"

#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/technology/techs.h"

void BuildingsDamage::setup(int32_t techType, int32_t level, const gameAPI::Module* module) {
    // A missing level asserts in the lookup and leaves every factor 0.
    const bool known = techs::getTechLevelParams(techType, level).isValid();
    for (int32_t type = 0; type < gameAPI::Building::numBuildingTypes; ++type) {
        const int32_t group = techs::getBuildingObjectsGroup(type);
        if (!known || group < 0 || group >= techs::numObjectsGroups) {
            mFactors[type] = 0.0f;
            continue;
        }
        const float bonus =
            module ? static_cast<float>(module->getAttributeValueForBuilding(gameAPI::Module::aDamage, type)) : 0.0f;
        // The bonus is in percent: rate 0.5 with bonus 20 gives 0.6.
        mFactors[type] = techs::getTechGroupRate(techType, level, group) * (1.0f + bonus * 0.01f);
    }
}

float BuildingsDamage::get(int32_t buildingType) const {
    // An unknown type deals no damage instead of reading outside the array.
    if (buildingType < 0 || buildingType >= gameAPI::Building::numBuildingTypes) return 0.0f;
    return mFactors[buildingType];
}
