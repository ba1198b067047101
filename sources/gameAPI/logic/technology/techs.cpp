/*
 * Turns technology kinds, levels and groups into names, protocol values and balancing numbers.
 * Most readers go through params to one level's dictionary in the technologies document and take a
 * single key from it, with a default when the key is absent. The level count and the researcher
 * level are asked of a shared LevelTable first and read from the document only when the table has
 * no answer. Lookups by name answer the enum's count constant for an unknown name, so callers must
 * check for it before using the result as an index.
 */
#include "sources/gameAPI/logic/technology/techs.h"

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/units/level_params.h"
#include "sources/gameAPI/logic/units/units.h"

namespace {

using gameAPI::Building;

// Listed in the order of TechType. Each string is also the technology's key in the document, so a
// changed spelling loses its levels.
const char* const gTechNames[techs::numTechTypes] = {
    "rocket_strike", "kinetic_armor", "earthquake", "fury", "emp_strike", "nano_heal", "teleport",
    "energy_shield", "durty_bomb", "hacking",
};
// A technology's own targets, apart from the units' target types.
const char* const gTargetNames[techs::numTargetTypes] = {"all", "building", "unit"};
// Listed in the order of ObjectsGroup, and spelled as the keys of a level's "rates" dictionary.
const char* const gGroupNames[techs::numObjectsGroups] = {
    "fly_units_rate", "groud_units_rate", "hq_rate",     "towers_rate",
    "buildings_rate", "storages_rate",    "minings_rate", "walls_rate",
};

// Indexed by unit type; 4, 5, 7 and 8 are the flying ones. A new unit type without an entry here
// would be zero-filled and so count as ogFlyUnits.
const int32_t gUnitGroups[units::numUnitTypes] = {
    techs::ogGroundUnits, techs::ogGroundUnits, techs::ogGroundUnits, techs::ogGroundUnits, techs::ogFlyUnits,
    techs::ogFlyUnits,    techs::ogGroundUnits, techs::ogFlyUnits,    techs::ogFlyUnits,    techs::ogGroundUnits,
};

// Sorts a building into the group whose rate applies to it. Whatever is not listed falls to
// ogBuildings, so a new tower, mine or storage needs its own case here.
int32_t buildingGroup(int32_t buildingType) {
    switch (buildingType) {
        case Building::btHeadquarters: return techs::ogHQ;
        case Building::btTitanStorage:
        case Building::btEnergyStorage: return techs::ogStorages;
        case Building::btTitanMine:
        case Building::btEnergyGenerator:
        case Building::btTitanMine_am:
        case Building::btEnergyGenerator_am: return techs::ogMinings;
        case Building::btGattlingTower:
        case Building::btRocketLauncher:
        case Building::btMultiRocket:
        case Building::btAntiAircraftTower:
        case Building::btTeslaTower:
        case Building::btPlasmaTower:
        case Building::btGattlingTower_am:
        case Building::btRocketLauncher_am:
        case Building::btMultiRocket_am:
        case Building::btAntiAircraftTower_am:
        case Building::btTeslaTower_am:
        case Building::btPlasmaTower_am: return techs::ogTowers;
        case Building::btWall: return techs::ogWalls;
        case Building::btScienceFacility:
        // These two belong to no group. They get the same answer as an unknown building type, but
        // without an assertion.
        case Building::btExperimentalLab: return techs::numObjectsGroups;
        default: return techs::ogBuildings;
    }
}

plist::Elem params(int32_t techType, int32_t level) { return techs::getTechLevelParams(techType, level); }

// Each technology's level count and researcher levels.
gameAPI::config_reader::LevelTable& researcherLevels() {
    // Built on the first call and shared by getTechMaxLevel and getTechResearcherLevel.
    static gameAPI::config_reader::LevelTable table(ctTechnologies, "researcher_level", techs::numTechTypes,
                                                    &techs::getTechName);
    return table;
}

}  // namespace

namespace techs {

const char* getTechName(int32_t techType) {
    if (techType >= 0 && techType < numTechTypes) return gTechNames[techType];
    __zev_assert(__FILE__, __LINE__, "techType < numTechTypes");
    return "";
}

// The reverse of getTechName; an unknown name is asserted and answers numTechTypes, which is not a
// valid index.
int32_t getTechType(const char* name) {
    const int32_t type = indexOfName(gTechNames, name);
    if (type == numTechTypes) __zev_assert(__FILE__, __LINE__, "!\"Unknown tech type name!\"");
    return type;
}

// Protocol values count from 1: 1 becomes ttAirStrike and 10 becomes ttHacking. A 0 becomes -1,
// and the assertion looks only at the upper end.
int32_t fromProto(int32_t value) {
    ZEV_ASSERT(value - 1 < numTechTypes);
    return value - 1;
}

// The reverse of fromProto: ttAirStrike, 0 here, is sent as 1.
int32_t toProto(int32_t techType) {
    ZEV_ASSERT(techType < numTechTypes);
    return techType + 1;
}

int32_t getTargetTypeByName(const char* name) {
    const int32_t type = indexOfName(gTargetNames, name);
    if (type == numTargetTypes) __zev_assert(__FILE__, __LINE__, "!\"Unknown tech target type name!\"");
    return type;
}

int32_t objectsGroupFromProto(int32_t value) {
    ZEV_ASSERT(value - 1 < numObjectsGroups);
    return value - 1;
}

const char* getObjectsGroupName(int32_t group) {
    if (group >= 0 && group < numObjectsGroups) return gGroupNames[group];
    __zev_assert(__FILE__, __LINE__, "objectsGroup < numObjectsGroups");
    return "";
}

// Quiet for an unknown unit type, where the building counterpart below asserts; both answer
// numObjectsGroups.
int32_t getUnitObjectsGroup(int32_t unitType) {
    return unitType >= 0 && unitType < units::numUnitTypes ? gUnitGroups[unitType] : numObjectsGroups;
}

int32_t getBuildingObjectsGroup(int32_t buildingType) {
    if (buildingType >= 0 && buildingType < Building::numBuildingTypes) return buildingGroup(buildingType);
    __zev_assert(__FILE__, __LINE__, "!\"Unknown building :(\"");
    return numObjectsGroups;
}

// Levels count from 0, so a technology with 5 rows has a maximum level of 4. Without a cached
// count the same subtraction is made by level_params::maxLevel, which answers -1 when there are no
// levels.
int32_t getTechMaxLevel(int32_t techType) {
    if (const auto count = researcherLevels().levelCount(techType)) return *count - 1;
    return gameAPI::level_params::maxLevel(ctTechnologies, getTechName(techType));
}

// The common source of the single-value readers below. A level outside the array asserts in
// level_params::get, and the invalid element it gives is what the readers then take their keys
// from.
plist::Elem getTechLevelParams(int32_t techType, int32_t level) {
    return gameAPI::level_params::get(ctTechnologies, getTechName(techType), level);
}

// Both arguments are ignored; they keep the (type, level) shape with which the script export calls
// its readers.
Building::BuildingType getTechResearcher(int32_t, int32_t) { return Building::btTechCenter; }

// The document holds this time as a text, which is parsed into seconds before it becomes a float.
float getTechProductionTime(int32_t techType, int32_t level) {
    return static_cast<float>(gameAPI::level_params::duration(params(techType, level), "prod_time"));
}
gameAPI::resources::ResourceType getTechResourceType(int32_t techType, int32_t level) {
    return gameAPI::resources::getTypeByName(params(techType, level).getElem("prod_cost_resource").getString(""));
}
int32_t getTechResourceCount(int32_t techType, int32_t level) {
    return params(techType, level).getElem("prod_cost").getInt(0);
}
int32_t getTechPlacesCount(int32_t techType, int32_t level) {
    return params(techType, level).getElem("places_count").getInt(0);
}
float getTechDamage(int32_t techType, int32_t level) { return params(techType, level).getElem("damage").getFloat(0.0f); }
float getTechDPS(int32_t techType, int32_t level) { return params(techType, level).getElem("dps").getFloat(0.0f); }
float getTechHPS(int32_t techType, int32_t level) { return params(techType, level).getElem("hps").getFloat(0.0f); }
float getTechShield(int32_t techType, int32_t level) { return params(techType, level).getElem("shield").getFloat(0.0f); }
float getTechRange(int32_t techType, int32_t level) { return params(techType, level).getElem("radius").getFloat(0.0f); }
// Read as a plain number, unlike prod_time and research_time, which are duration texts.
float getTechDuration(int32_t techType, int32_t level) {
    return params(techType, level).getElem("duration").getFloat(0.0f);
}
float getTechPerfomance(int32_t techType, int32_t level) {
    return params(techType, level).getElem("perfomance").getFloat(0.0f);
}
int32_t getTechWorkTime(int32_t techType, int32_t level) { return params(techType, level).getElem("work_time").getInt(0); }
int32_t getTechCapacity(int32_t techType, int32_t level) { return params(techType, level).getElem("capacity").getInt(0); }
// The level names its target by word, and the answer is its TargetType: "building" gives ttBase. A
// word outside gTargetNames asserts and gives numTargetTypes.
int32_t getTechTarget(int32_t techType, int32_t level) {
    return getTargetTypeByName(params(techType, level).getElem("favorite_target").getString(""));
}
// The table answers without touching the level's dictionary; a pair it does not hold is read from
// the document, where a missing key counts as 0.
int32_t getTechResearcherLevel(int32_t techType, int32_t level) {
    if (const auto researcherLevel = researcherLevels().value(techType, level)) return *researcherLevel;
    return params(techType, level).getElem("researcher_level").getInt(0);
}
int32_t getTechResearchTime(int32_t techType, int32_t level) {
    return gameAPI::level_params::duration(params(techType, level), "research_time");
}
gameAPI::resources::ResourceType getTechResearchResourceType(int32_t techType, int32_t level) {
    return gameAPI::resources::getTypeByName(params(techType, level).getElem("research_cost_resource").getString(""));
}
int32_t getTechResearchCost(int32_t techType, int32_t level) {
    return params(techType, level).getElem("research_cost").getInt(0);
}

// The group becomes a key inside the nested "rates" dictionary. If a level has only towers_rate at
// 1.5, ogTowers gives 1.5 and ogWalls gives 1.
float getTechGroupRate(int32_t techType, int32_t level, int32_t group) {
    return params(techType, level).getElem("rates").getElem(getObjectsGroupName(group)).getFloat(1.0f);
}

}  // namespace techs
