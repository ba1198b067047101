#pragma once

#include <vector>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/buildings/civil/CivilBuildings.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/buildings/totems/Totems.h"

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

// Until the shared Building rows are given: none.
struct NoSharedRows {
    template <class T>
    Rows operator()() const {
        return {};
    }
};

// The shared rows bound to T, then T's own rows, then "__gc"; appended to "classes".
template <class T, class SharedRows>
void exportClass(const SharedRows& sharedRows) {
    LuaClassExport& cls = luaClassExport<T>();
    for (const luaL_Reg& row : sharedRows.template operator()<T>()) cls.methods.addMethod(row.name, row.func);
    for (const luaL_Reg& row : ownRows<T>()) cls.methods.addMethod(row.name, row.func);
    cls.methods.addMethod("__gc", luaGc<T>);
    luaZevDetail::appendClass(cls);
}

// Between them, in the interface's order: the walls helper, the totems' static class and the hero pad's radius.
void exportWallsHelper();
void exportBaseTotem();
void exportHeroPadFunction();

// Every building class in the interface's order. sharedRows: a callable object, called as
// sharedRows.template operator()<T>(), answering the shared Building rows bound to class T.
template <class SharedRows>
void exportAll(const SharedRows& sharedRows) {
    using namespace gameAPI;
    exportClass<Headquarters>(sharedRows);
    exportClass<DronPod>(sharedRows);
    exportClass<TitanMine>(sharedRows);
    exportClass<EnergyGenerator>(sharedRows);
    exportClass<TitanStorage>(sharedRows);
    exportClass<EnergyStorage>(sharedRows);
    exportClass<CommandCenter>(sharedRows);
    exportClass<HeroPad>(sharedRows);
    exportHeroPadFunction();
    exportClass<TechCenter>(sharedRows);
    exportClass<StarPort>(sharedRows);
    exportClass<Academy>(sharedRows);
    exportClass<HeavyVehicleFactory>(sharedRows);
    exportClass<GattlingTower>(sharedRows);
    exportClass<RocketLauncher>(sharedRows);
    exportClass<AntiAircraftTower>(sharedRows);
    exportClass<PlasmaTower>(sharedRows);
    exportClass<MachineShop>(sharedRows);
    exportClass<TeslaTower>(sharedRows);
    exportClass<MultiRocket>(sharedRows);
    exportClass<Wall>(sharedRows);
    exportWallsHelper();
    exportClass<ShellSquadron>(sharedRows);
    exportClass<AtomicCavalry>(sharedRows);
    exportClass<TechForceZeta>(sharedRows);
    exportBaseTotem();
    exportClass<AmplifyingTower>(sharedRows);
    exportClass<HelicopterPlatform>(sharedRows);
    exportClass<CorporateHQ>(sharedRows);
}

}  // namespace building_classes_export
