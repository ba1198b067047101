#pragma once

#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/config_reader.h"

namespace gameAPI {

// A table of one number of the building types' level rows in a per-type document.
inline config_reader::LevelTable buildingLevelTable(ConfigType document, const char* key) {
    return config_reader::LevelTable(document, key, Building::numBuildingTypes, [](int32_t type) {
        return Building::getTypeName(static_cast<Building::BuildingType>(type));
    });
}

}  // namespace gameAPI
