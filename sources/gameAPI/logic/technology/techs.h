/*
 * Declares the numbering of technologies, their targets and the object groups, with the functions
 * that translate it and read balancing values by (type, level). Levels count from 0, as they index
 * the array of rows in the document. Each enum ends in a count constant that also serves as the
 * answer for "unknown".
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/resources/resources.h"

// Battle technologies: kinds, objects groups and balancing, read from the "technologies" document on every call.
namespace techs {

// The values index the name array in techs.cpp and are sent over the protocol plus 1, so a new
// kind has to be added in both places at the same position.
enum TechType : int32_t {
    ttAirStrike = 0,
    ttKineticArmor,
    ttEarthQuake,
    ttFury,
    ttEMPBlock,
    ttNanoHeal,
    ttTeleport,
    ttEnergyShield,
    ttDurtyBomb,
    ttHacking,
    numTechTypes,
};

// In the documents these are the words "all", "building" and "unit", in this order.
enum TargetType : int32_t { ttAny = 0, ttBase, ttUnits, numTargetTypes };

// Follows the order of the rate keys in techs.cpp. numObjectsGroups also means that an object
// belongs to no group.
enum ObjectsGroup : int32_t {
    ogFlyUnits = 0,
    ogGroundUnits,
    ogHQ,
    ogTowers,
    ogBuildings,
    ogStorages,
    ogMinings,
    ogWalls,
    numObjectsGroups,
};

const char* getTechName(int32_t techType);
int32_t getTechType(const char* name);
int32_t fromProto(int32_t value);
int32_t toProto(int32_t techType);
int32_t getTargetTypeByName(const char* name);
int32_t objectsGroupFromProto(int32_t value);
// The group's key in a level's "rates" dictionary.
const char* getObjectsGroupName(int32_t group);
int32_t getUnitObjectsGroup(int32_t unitType);
int32_t getBuildingObjectsGroup(int32_t buildingType);

// The highest valid level, not the number of levels; -1 when the technology has none.
int32_t getTechMaxLevel(int32_t techType);
plist::Elem getTechLevelParams(int32_t techType, int32_t level);
// Every technology is researched and produced in the tech centre.
gameAPI::Building::BuildingType getTechResearcher(int32_t techType, int32_t level);

// Seconds, as is the research time below.
float getTechProductionTime(int32_t techType, int32_t level);
gameAPI::resources::ResourceType getTechResourceType(int32_t techType, int32_t level);
int32_t getTechResourceCount(int32_t techType, int32_t level);
int32_t getTechPlacesCount(int32_t techType, int32_t level);
float getTechDamage(int32_t techType, int32_t level);
float getTechDPS(int32_t techType, int32_t level);
float getTechHPS(int32_t techType, int32_t level);
float getTechShield(int32_t techType, int32_t level);
float getTechRange(int32_t techType, int32_t level);
float getTechDuration(int32_t techType, int32_t level);
float getTechPerfomance(int32_t techType, int32_t level);
int32_t getTechWorkTime(int32_t techType, int32_t level);
int32_t getTechCapacity(int32_t techType, int32_t level);
int32_t getTechTarget(int32_t techType, int32_t level);
int32_t getTechResearcherLevel(int32_t techType, int32_t level);
int32_t getTechResearchTime(int32_t techType, int32_t level);
gameAPI::resources::ResourceType getTechResearchResourceType(int32_t techType, int32_t level);
int32_t getTechResearchCost(int32_t techType, int32_t level);
// The level's weight for an objects group; 1 when the level names none.
float getTechGroupRate(int32_t techType, int32_t level, int32_t group);

}  // namespace techs
