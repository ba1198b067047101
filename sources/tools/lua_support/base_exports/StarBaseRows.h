/*
 * Declares free functions over a star base that can be bound to script rows. The base comes first
 * in each of them, the shape a free function needs to serve both as a method of a StarBase object
 * and as the Fn of the helper's OnBase. OnBase returns before the call when no base is loaded, so
 * the functions can rely on a non-null base. Objects go back as raw pointers or as a ForeignObject
 * paired with a class name.
 */
#pragma once

#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"
#include "sources/gameAPI/logic/Surfaces/SurfacesScriptExport.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameplay/attack/AttackInfoScriptExport.h"
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"
#include "sources/tools/lua_support/base_exports/DecorationScriptExport.h"
#include "sources/tools/lua_support/base_exports/ForeignClass.h"
#include "sources/tools/lua_support/base_exports/GarbageScriptExport.h"

// The star-base operations that the scripts reach both through a StarBase object and through
// StarBaseHelper, with their script argument and result types.
namespace star_base_rows {

using gameAPI::Building;
using gameAPI::Decoration;
using gameAPI::Garbage;
using gameAPI::StarBase;
using ResourceType = gameAPI::resources::ResourceType;
using UnitType = units::UnitType;

// Being inline, each array is one object across the program, so a ForeignObject type named with it
// is the same type in every source file.
inline constexpr char kStarPort[] = "luaL_StarPort";
inline constexpr char kCorporateHQ[] = "luaL_CorporateHQ";
inline constexpr char kCorporationInfo[] = "luaL_CorporationInfo";
inline constexpr char kPlayerInfo[] = "luaL_PlayerInfo";

Garbage* createGarbage(StarBase* b, Garbage::GarbageType type, Vec2 cell);
Decoration* createDecoration(StarBase* b, Decoration::DecorationType type, Vec2 cell);
Decoration* tutor_createDecoration(StarBase* b, Decoration::DecorationType type, Vec2 cell);
const char* getPlayerName(StarBase* b);
int32_t getResourceCapacity(StarBase* b, ResourceType type);
int32_t getResource(StarBase* b, ResourceType type);
bool addResource(StarBase* b, ResourceType type, int32_t count);
bool addCrystals(StarBase* b, int32_t count, const char* reason);
bool addAntimatter(StarBase* b, int32_t count);
int32_t getBuildingsCount(StarBase* b, Building::BuildingType type);
int32_t getUnitProductionTime(StarBase* b, UnitType type, int32_t level);
int32_t getUnitProductionTimeForCrystalsCost(StarBase* b, UnitType type, int32_t level);
ForeignObject<gameAPI::CorporationInfo, kCorporationInfo> getCorporationInfo(StarBase* b);
// The index goes to the base's own lookup as the script gave it.
ForeignObject<Building, kStarPort> getStarportAtIndex(StarBase* b, int32_t index);
gameAPI::AttackInfo* getAttackInfoPtr(StarBase* b);
gameAPI::Surfaces* getSurfacesPtr(StarBase* b);

}  // namespace star_base_rows
