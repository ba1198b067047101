#pragma once

#include <vector>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/buildings/totems/Totems.h"
#include "sources/tools/lua_support/base_exports/BuildingScriptExport.h"

// One script class per concrete building kind: the variants of a mine or tower share their base kind's class.
ZEV_LUA_CLASS(gameAPI::Headquarters, "Headquarters");
ZEV_LUA_CLASS(gameAPI::DronPod, "DronPod");
ZEV_LUA_CLASS(gameAPI::TitanMine, "TitanMine");
ZEV_LUA_CLASS(gameAPI::EnergyGenerator, "EnergyGenerator");
ZEV_LUA_CLASS(gameAPI::TitanStorage, "TitanStorage");
ZEV_LUA_CLASS(gameAPI::EnergyStorage, "EnergyStorage");
ZEV_LUA_CLASS(gameAPI::CommandCenter, "CommandCenter");
ZEV_LUA_CLASS(gameAPI::HeroPad, "HeroPad");
ZEV_LUA_CLASS(gameAPI::TechCenter, "TechCenter");
ZEV_LUA_CLASS(gameAPI::StarPort, "StarPort");
ZEV_LUA_CLASS(gameAPI::Academy, "Academy");
ZEV_LUA_CLASS(gameAPI::HeavyVehicleFactory, "HeavyVehicleFactory");
ZEV_LUA_CLASS(gameAPI::GattlingTower, "GattlingTower");
ZEV_LUA_CLASS(gameAPI::RocketLauncher, "RocketLauncher");
ZEV_LUA_CLASS(gameAPI::AntiAircraftTower, "AntiAircraftTower");
ZEV_LUA_CLASS(gameAPI::PlasmaTower, "PlasmaTower");
ZEV_LUA_CLASS(gameAPI::MachineShop, "MachineShop");
ZEV_LUA_CLASS(gameAPI::TeslaTower, "TeslaTower");
ZEV_LUA_CLASS(gameAPI::MultiRocket, "MultiRocket");
ZEV_LUA_CLASS(gameAPI::Wall, "Wall");
ZEV_LUA_CLASS(gameAPI::ShellSquadron, "ShellSquadron");
ZEV_LUA_CLASS(gameAPI::AtomicCavalry, "AtomicCavalry");
ZEV_LUA_CLASS(gameAPI::TechForceZeta, "TechForceZeta");
ZEV_LUA_CLASS(gameAPI::AmplifyingTower, "AmplifyingTower");
ZEV_LUA_CLASS(gameAPI::HelicopterPlatform, "HelicopterPlatform");
ZEV_LUA_CLASS(gameAPI::CorporateHQ, "CorporateHQ");

namespace building_classes_export {

using Rows = std::vector<luaL_Reg>;

// The rows a class adds after the shared Building rows ("__gc" comes last, added by the registration). A kind
// without rows of its own has the primary template's.
template <class T>
Rows ownRows() {
    return {};
}
template <>
Rows ownRows<gameAPI::Headquarters>();
template <>
Rows ownRows<gameAPI::TitanStorage>();
template <>
Rows ownRows<gameAPI::EnergyStorage>();
template <>
Rows ownRows<gameAPI::CommandCenter>();
template <>
Rows ownRows<gameAPI::TitanMine>();
template <>
Rows ownRows<gameAPI::EnergyGenerator>();
template <>
Rows ownRows<gameAPI::HeroPad>();
template <>
Rows ownRows<gameAPI::StarPort>();
template <>
Rows ownRows<gameAPI::TechCenter>();
template <>
Rows ownRows<gameAPI::Academy>();
template <>
Rows ownRows<gameAPI::HeavyVehicleFactory>();
template <>
Rows ownRows<gameAPI::MachineShop>();
template <>
Rows ownRows<gameAPI::ShellSquadron>();
template <>
Rows ownRows<gameAPI::AtomicCavalry>();
template <>
Rows ownRows<gameAPI::TechForceZeta>();
template <>
Rows ownRows<gameAPI::HelicopterPlatform>();
template <>
Rows ownRows<gameAPI::CorporateHQ>();

// The shared Building rows bound to T, then T's own rows, then "__gc"; appended to "classes".
template <class T>
void exportClass() {
    LuaClassExport& cls = luaClassExport<T>();
    for (const luaL_Reg& row : building_export::sharedRows<T>()) cls.methods.addMethod(row.name, row.func);
    for (const luaL_Reg& row : ownRows<T>()) cls.methods.addMethod(row.name, row.func);
    cls.methods.addMethod("__gc", luaGc<T>);
    luaZevDetail::appendClass(cls);
}

// Between them, in the interface's order: the walls helper, the totems' static class and the hero pad's radius.
void exportWallsHelper();
void exportBaseTotem();
void exportHeroPadFunction();

// Every building class in the interface's order.
inline void exportAll() {
    using namespace gameAPI;
    exportClass<Headquarters>();
    exportClass<DronPod>();
    exportClass<TitanMine>();
    exportClass<EnergyGenerator>();
    exportClass<TitanStorage>();
    exportClass<EnergyStorage>();
    exportClass<CommandCenter>();
    exportClass<HeroPad>();
    exportHeroPadFunction();
    exportClass<TechCenter>();
    exportClass<StarPort>();
    exportClass<Academy>();
    exportClass<HeavyVehicleFactory>();
    exportClass<GattlingTower>();
    exportClass<RocketLauncher>();
    exportClass<AntiAircraftTower>();
    exportClass<PlasmaTower>();
    exportClass<MachineShop>();
    exportClass<TeslaTower>();
    exportClass<MultiRocket>();
    exportClass<Wall>();
    exportWallsHelper();
    exportClass<ShellSquadron>();
    exportClass<AtomicCavalry>();
    exportClass<TechForceZeta>();
    exportBaseTotem();
    exportClass<AmplifyingTower>();
    exportClass<HelicopterPlatform>();
    exportClass<CorporateHQ>();
}

}  // namespace building_classes_export
