/*
 * Ties the technology classes to their Lua names and declares the functions that export and create
 * them. The class lines bind a C++ type to the name scripts see, and the derived ones also name
 * TechUpdateLogic as the base. The export functions fill in the methods, while the factories give
 * a game object its logic.
 */
#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/techs_logic/AirStrikeUpdateLogic.h"
#include "sources/gameplay/techs_logic/DurtyBombUpdateLogic.h"
#include "sources/gameplay/techs_logic/EarthquakeUpdateLogic.h"
#include "sources/gameplay/techs_logic/EmpStrikeUpdateLogic.h"
#include "sources/gameplay/techs_logic/EnergyShieldUpdateLogic.h"
#include "sources/gameplay/techs_logic/FuryUpdateLogic.h"
#include "sources/gameplay/techs_logic/HackingUpdateLogic.h"
#include "sources/gameplay/techs_logic/KineticArmorUpdateLogic.h"
#include "sources/gameplay/techs_logic/NanoHealUpdateLogic.h"
#include "sources/gameplay/techs_logic/TeleportUpdateLogic.h"

// A forward declaration is enough, as the factories only pass the pointer on.
class GameLuaObject;

ZEV_LUA_CLASS(TechUpdateLogic, "TechUpdateLogic");
// These lines stand outside techs_logic, so the types are written with their namespace;
// TechUpdateLogic itself is global. The string is what scripts use, so changing it breaks scripts
// that rely on the old name.
ZEV_LUA_DERIVED_CLASS(techs_logic::KineticArmorUpdateLogic, TechUpdateLogic, "KineticArmorUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::AirStrikeUpdateLogic, TechUpdateLogic, "AirStrikeUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::EarthquakeUpdateLogic, TechUpdateLogic, "EarthquakeUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::FuryUpdateLogic, TechUpdateLogic, "FuryUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::EmpStrikeUpdateLogic, TechUpdateLogic, "EmpStrikeUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::NanoHealUpdateLogic, TechUpdateLogic, "NanoHealUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::TeleportUpdateLogic, TechUpdateLogic, "TeleportUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::EnergyShieldUpdateLogic, TechUpdateLogic, "EnergyShieldUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::DurtyBombUpdateLogic, TechUpdateLogic, "DurtyBombUpdateLogic");
ZEV_LUA_DERIVED_CLASS(techs_logic::HackingUpdateLogic, TechUpdateLogic, "HackingUpdateLogic");

// The scripts' faces of the technology logics: the base class, then the ten kinds with the shared rows first.
namespace tech_export {

// Covers the base class alone; the ten kinds are exported only by exportClasses, so scripts need
// both calls.
void exportBaseClass();
void exportClasses();

// The factories of GameLuaObject.
techs_logic::KineticArmorUpdateLogic* createKineticArmorUpdateLogic(GameLuaObject* object);
// The return type is the concrete class, so the caller can use the kind's own methods, such as
// addTarget, without a cast.
techs_logic::AirStrikeUpdateLogic* createAirStrikeUpdateLogic(GameLuaObject* object);
techs_logic::EarthquakeUpdateLogic* createEarthquakeUpdateLogic(GameLuaObject* object);
techs_logic::FuryUpdateLogic* createFuryUpdateLogic(GameLuaObject* object);
techs_logic::EmpStrikeUpdateLogic* createEmpStrikeUpdateLogic(GameLuaObject* object);
techs_logic::NanoHealUpdateLogic* createNanoHealUpdateLogic(GameLuaObject* object);
techs_logic::TeleportUpdateLogic* createTeleportUpdateLogic(GameLuaObject* object);
techs_logic::EnergyShieldUpdateLogic* createEnergyShieldUpdateLogic(GameLuaObject* object);
techs_logic::DurtyBombUpdateLogic* createDurtyBombUpdateLogic(GameLuaObject* object);
techs_logic::HackingUpdateLogic* createHackingUpdateLogic(GameLuaObject* object);

}  // namespace tech_export
