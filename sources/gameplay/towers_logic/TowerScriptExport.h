/*
 * Declares the six tower logics as Lua classes, together with the call that registers their
 * methods and the factories that create them. The class declarations come first, as the
 * registration code is instantiated for these types.
 */
#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/towers_logic/AntiAirUpdateLogic.h"
#include "sources/gameplay/towers_logic/GatlingUpdateLogic.h"
#include "sources/gameplay/towers_logic/MultiRocketUpdateLogic.h"
#include "sources/gameplay/towers_logic/PlasmaUpdateLogic.h"
#include "sources/gameplay/towers_logic/RocketLauncherUpdateLogic.h"
#include "sources/gameplay/towers_logic/TeslaUpdateLogic.h"
#include "sources/gameplay/update_logic/UpdateLogicScriptExport.h"

// The factories only pass pointers, so a forward declaration is enough here.
class GameLuaObject;

// Each of these lines ties a C++ class to its script base and script name. The base given is the
// building logic, although the C++ classes derive from it through TowerLogicBase; that is why the
// shared tower rows are added to every kind separately.
ZEV_LUA_DERIVED_CLASS(towers_logic::GatlingUpdateLogic, BuildingUpdateLogic, "GatlingUpdateLogic");
ZEV_LUA_DERIVED_CLASS(towers_logic::PlasmaUpdateLogic, BuildingUpdateLogic, "PlasmaUpdateLogic");
ZEV_LUA_DERIVED_CLASS(towers_logic::TeslaUpdateLogic, BuildingUpdateLogic, "TeslaUpdateLogic");
ZEV_LUA_DERIVED_CLASS(towers_logic::RocketLauncherUpdateLogic, BuildingUpdateLogic, "RocketLauncherUpdateLogic");
ZEV_LUA_DERIVED_CLASS(towers_logic::MultiRocketUpdateLogic, BuildingUpdateLogic, "MultiRocketUpdateLogic");
ZEV_LUA_DERIVED_CLASS(towers_logic::AntiAirUpdateLogic, BuildingUpdateLogic, "AntiAirUpdateLogic");

// The scripts' faces of the six tower logics: the shared rows, then each class's own.
namespace tower_export {

// Fills and appends all six classes in one call.
void exportClasses();

// The factories of GameLuaObject.
towers_logic::GatlingUpdateLogic* createGatlingUpdateLogic(GameLuaObject* object);
towers_logic::PlasmaUpdateLogic* createPlasmaUpdateLogic(GameLuaObject* object);
towers_logic::TeslaUpdateLogic* createTeslaUpdateLogic(GameLuaObject* object);
towers_logic::RocketLauncherUpdateLogic* createRocketLauncherUpdateLogic(GameLuaObject* object);
towers_logic::MultiRocketUpdateLogic* createMultiRocketUpdateLogic(GameLuaObject* object);
towers_logic::AntiAirUpdateLogic* createAntiAirUpdateLogic(GameLuaObject* object);

}  // namespace tower_export
