/*
 * Declares lookups that turn a unit kind and a level into one balancing value each, such as
 * health, range or research cost. A caller holding a name or a protocol number converts it to a
 * unit type first, then asks for values by type and level. getInfo_unitMaxLevel gives the upper
 * end for a loop over levels: an array of five entries answers 4.
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/resources/resources.h"

// The unit kinds and their balancing, read from the "units" document on every call.
namespace units {

// The values run from 0 without gaps, so numUnitTypes is 10 and serves as a count only while it
// stays last; a new kind goes before it.
enum UnitType : int32_t {
    utMarine = 0,
    utGrenadier,
    utRider,
    utLightRobot,
    utRoboMine,
    utHelicopter,
    utBuggy,
    utProtoplasmemitter,
    utBattleCruiser,
    utHeavyRobot,
    numUnitTypes,
};

// ttAll is a value of its own (2), not a bit mask: ttGround is 0, so the kinds can't be combined
// or tested with bit operations.
enum TargetType : int32_t { ttGround = 0, ttAir, ttAll, numTargetTypes };
enum DamageType : int32_t { dtUnit = 0, dtSplash, numDamageTypes };
enum PriorityTargetType : int32_t { pttClosest = 0, pttFavorite, numPriorityTargetTypes };
enum ArmyType : int32_t { atOwn = 0, atReinf, atMerc, atDailyUnits, numArmyTypes };
enum AttackKind : int32_t { atDamage = 0, atHeal };

const char* getUnitName(int32_t unitType);
int32_t getUnitType(const char* name);
// Both directions take and return a plain int32_t, so the compiler won't notice a protocol number
// used as a unit type; convert at the border.
int32_t fromProto(int32_t value);
int32_t toProto(int32_t unitType);
int32_t getTargetTypeByName(const char* name);
int32_t getDamageTypeByName(const char* name);
int32_t getPriorityTargetTypeByName(const char* name);

// Length of the type's level array minus 1; -1 when missing.
int32_t getInfo_unitMaxLevel(int32_t unitType);
// The level dictionary; invalid (asserted) outside the array, so every accessor answers its default.
plist::Elem getUnitLevelParams(int32_t unitType, int32_t level);

float getUnitProductionTime(int32_t unitType, int32_t level);
gameAPI::resources::ResourceType getUnitResourceType(int32_t unitType, int32_t level);
int32_t getUnitResourceCount(int32_t unitType, int32_t level);
int32_t getUnitHealth(int32_t unitType, int32_t level);
float getUnitSpeed(int32_t unitType, int32_t level);
float getUnitRange(int32_t unitType, int32_t level);
int32_t getUnitDPS(int32_t unitType, int32_t level);
float getUnitAttackSpeed(int32_t unitType, int32_t level);
float getUnitSplashSize(int32_t unitType, int32_t level);
int32_t getUnitTargetType(int32_t unitType, int32_t level);
int32_t getUnitPriorityTargetType(int32_t unitType, int32_t level);
int32_t getUnitPlacesCount(int32_t unitType, int32_t level);
bool getUnitShootOverWall(int32_t unitType, int32_t level);
gameAPI::Building::BuildingGroup getUnitFavoriteTarget(int32_t unitType, int32_t level);
float getUnitFavoriteTargetDamageCoef(int32_t unitType, int32_t level);
// "academy" when the key is absent.
gameAPI::Building::BuildingType getUnitResearcher(int32_t unitType, int32_t level);
int32_t getUnitResearcherLevel(int32_t unitType, int32_t level);
int32_t getUnitResearchTime(int32_t unitType, int32_t level);
gameAPI::resources::ResourceType getUnitResearchResourceType(int32_t unitType, int32_t level);
int32_t getUnitResearchCost(int32_t unitType, int32_t level);

}  // namespace units
