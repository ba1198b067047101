#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/base_exports/BuildingScriptExport.h"

// Class-level faces of the mine boost (no object of it is ever pushed).
struct MineBoostHelper {};

ZEV_LUA_CLASS(gameAPI::BaseStorage, "BaseStorage");
ZEV_LUA_CLASS(gameAPI::BaseMine, "BaseMine");
ZEV_LUA_CLASS(gameAPI::BaseTower, "BaseTower");
ZEV_LUA_DERIVED_CLASS(gameAPI::BaseUnitResearch, gameAPI::Building, "BaseUnitResearch");
ZEV_LUA_CLASS(MineBoostHelper, "MineBoostHelper");

// The configuration readers beside Building and the class of the unit research buildings.
namespace building_bases_export {

// BaseStorage, BaseMine, BaseTower, BaseUnitResearch and MineBoostHelper, in that order.
void exportClasses();

// The class-level getUnitCurrentLevel of BaseUnitResearch and of each unit research building class.
int32_t getUnitCurrentLevel(units::UnitType unitType, gameAPI::StarBase* starBase);

}  // namespace building_bases_export
