/*
 * Translates building types and groups between enum values, names and protocol numbers, and gives
 * the footprint size of a type. An enum value is the index into its name table, so a lookup by
 * type is a plain array read and a lookup by name is a search. A value that fails a check asserts
 * and then yields a fallback: an empty name, a zero, or the count one past the last enum value,
 * which a caller has to test before using it as an index.
 */
#include <cstring>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/buildings/Building.h"

namespace {

using gameAPI::Building;

struct TypeInfo {
    const char* name;
    int32_t footprint;  // 0: no class
};

// Rows must follow the order of the BuildingType enum, because gTypes[type] is read without a
// search. An enum value added without its row shifts the meaning of the rows after it and leaves a
// null name at the end of the table.
const TypeInfo gTypes[Building::numBuildingTypes] = {
    {"headquarters", 8},
    {"dron_pod", 2},
    {"titan_mine", 6},
    {"energy_generator", 6},
    {"atomic_cavalry", 4},
    {"titan_storage", 6},
    {"energy_storage", 6},
    {"shell_squadron", 4},
    {"command_center", 6},
    {"star_port", 8},
    {"academy", 6},
    {"machine_shop", 6},
    {"heavy_vehicle_factory", 8},
    {"science_facility", 0},
    {"experimental_lab", 0},
    {"corporate_hq", 6},
    {"gattling_tower", 4},
    {"rocket_launcher", 4},
    {"multi_rocket", 4},
    {"anti_aircraft_tower", 4},
    {"tesla_tower", 4},
    {"plasma_tower", 2},
    {"wall", 2},
    {"tech_force_zeta", 4},
    {"am_titan_mine", 6},
    {"am_energy_generator", 6},
    {"am_gattling_tower", 4},
    {"am_rocket_launcher", 4},
    {"am_multi_rocket", 4},
    {"am_anti_aircraft_tower", 4},
    {"am_tesla_tower", 4},
    {"am_plasma_tower", 2},
    {"amplifying_tower", 2},
    {"helipad", 4},
    {"tech_facility", 6},
    {"hero_pad", 4},
};

const char* const gGroupNames[Building::numBuildingGroups] = {"none", "resource", "tower", "wall", "totem", "platform"};

bool validType(Building::BuildingType type) {
    if (type >= 0 && type < Building::numBuildingTypes) return true;
    __zev_assert(__FILE__, __LINE__, "type < numBuildingTypes");
    return false;
}

}  // namespace

namespace gameAPI {

const char* Building::getTypeName(BuildingType type) { return validType(type) ? gTypes[type].name : ""; }

Building::BuildingType Building::getTypeByName(const char* name) {
    const int32_t type = indexOfName(gTypes, name, &TypeInfo::name);
    if (type == numBuildingTypes) {
        ZEV_LOG_ERROR("Can't fins building typename = '%s'\n", name ? name : "");
        ZEV_ASSERT(!"Unknown building type name!");
    }
    return static_cast<BuildingType>(type);
}

Building::BuildingGroup Building::getGroupByName(const char* name) {
    const int32_t group = indexOfName(gGroupNames, name);
    if (group == numBuildingGroups) ZEV_ASSERT(!"Unknown building group name!");
    return static_cast<BuildingGroup>(group);
}

// The protocol counts types from 1: titan_mine, index 2, goes out as 3, and fromProto turns 3 back
// into 2. Zero is left for a type out of range.
int32_t Building::toProto(BuildingType type) {
    if (type >= 0 && type < numBuildingTypes) return type + 1;
    __zev_assert(__FILE__, __LINE__, "buildingType < numBuildingTypes");
    return 0;
}

Building::BuildingType Building::fromProto(int32_t value) {
    if (value >= 1 && value <= numBuildingTypes) return static_cast<BuildingType>(value - 1);
    __zev_assert(__FILE__, __LINE__, "buildingType < numBuildingTypes");
    return numBuildingTypes;
}

Building::BuildingType Building::getPlainType(BuildingType type) {
    static const BuildingType plain[] = {btTitanMine,    btEnergyGenerator,   btGattlingTower, btRocketLauncher,
                                         btMultiRocket,  btAntiAircraftTower, btTeslaTower,    btPlasmaTower};
    // Works by offset, so the _am types must be consecutive and in the order of the list above:
    // btTitanMine_am + 2 picks plain[2], btGattlingTower.
    return type >= btTitanMine_am && type <= btPlasmaTower_am ? plain[type - btTitanMine_am] : type;
}

int32_t Building::getFootprintSize(BuildingType type) {
    if (!validType(type)) return 0;
    if (gTypes[type].footprint == 0) __zev_assert(__FILE__, __LINE__, "false");
    return gTypes[type].footprint;
}

}  // namespace gameAPI
