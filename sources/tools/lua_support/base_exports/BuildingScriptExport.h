/*
 * Builds the Lua method tables of the building classes from one shared set of rows plus the rows
 * of each class. The functions in detail work on a plain Building*, and sharedRows wraps each of
 * them once per class T, so the wrapper checks the script's object against T before the common
 * code runs. exportBuildingClass copies these rows and the class's own into the export record of T
 * and then appends that record to the exported classes. A concrete building class passes only its
 * own rows; Building itself uses the form with two lists.
 */
#pragma once

#include <array>
#include <initializer_list>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/buildings/Building.h"

// Has to come before any use of the templates below with Building, since they accept only types
// that meet LuaExportedClass.
ZEV_LUA_CLASS(gameAPI::Building, "Building");

// The script class Building and the methods every building class shares.
namespace building_export {

using gameAPI::Building;

namespace detail {
// These are declared in the header because sharedRows is a template and takes their addresses
// wherever it is instantiated. A new shared method needs a declaration here, a definition in the
// source file, a row in sharedRows and a higher kNumSharedRows.
bool makeDamage(Building* b, double damage);
uint32_t getUID(Building* b);
int32_t getLevel(Building* b);
float getHealth(Building* b);
float getMaxHealth(Building* b);
bool setHealth(Building* b, int32_t health);
Vec2 getPosition(Building* b);
bool canUpgrade(Building* b);
bool startUpgrade(Building* b);
bool cancelUpgrade(Building* b);
bool canFinishUpgrade(Building* b);
int32_t getNumCrystalsForFinishUpgrade(Building* b);
bool hasDrone(Building* b);
int32_t droneUID(Building* b);
bool finishUpgrade(Building* b);
bool isUpgrading(Building* b);
float getUpgradeRemainedTime(Building* b);
float getUpgradeTime(Building* b);
bool canUpgradeInstantly(Building* b);
int32_t getNumCrystalsForUpgradeInstantly(Building* b);
bool upgradeInstantly(Building* b, bool notify);
bool setLevel(Building* b, int32_t level);
bool setPosition(Building* b, Vec2 cell);
Building* asBuilding(Building* b);
bool dev_incLevel(Building* b);
bool dev_decLevel(Building* b);
bool dev_setPosition(Building* b, Vec2 cell);
bool dev_finishUpgrade(Building* b);
int32_t getMaxLevel(Building* b);
bool isHqLevelEnoughForUpgrade(Building* b);
Building::BuildingGroup getBuildingGroup(Building* b);
bool isLimitedTimeBuilding(Building* b);
float getTotalLimitedTime(Building* b);
float getRemainedLimitedTime(Building* b);
Building::BuildingType getBuildingType(Building* b);
bool removeSelf(Building* b);
}  // namespace detail

// Must equal the number of rows listed in sharedRows. With more rows than this the array does not
// compile; with fewer, the rest are zero-filled and exportBuildingClass would hand rows with a
// null name and function to addMethod.
constexpr size_t kNumSharedRows = 36;

// The 36 methods every building class registers first, in this order, checked against the class T (a
// building class exported with ZEV_LUA_CLASS or ZEV_LUA_DERIVED_CLASS).
template <LuaExportedClass T>
const std::array<luaL_Reg, kNumSharedRows>& sharedRows() {
    using namespace detail;
    // Each T gets its own array, because the wrapper functions differ by class. It is built on the
    // first call and lives until the program ends, which is why returning a reference is fine.
    static const std::array<luaL_Reg, kNumSharedRows> rows = {{
        {"makeDamage", luaMethod<&makeDamage, T>},
        {"getUID", luaMethod<&getUID, T>},
        {"getLevel", luaMethod<&getLevel, T>},
        {"getHealth", luaMethod<&getHealth, T>},
        {"getMaxHealth", luaMethod<&getMaxHealth, T>},
        {"setHealth", luaMethod<&setHealth, T>},
        {"getPosition", luaMethod<&getPosition, T>},
        {"canUpgrade", luaMethod<&canUpgrade, T>},
        {"startUpgrade", luaMethod<&startUpgrade, T>},
        {"cancelUpgrade", luaMethod<&cancelUpgrade, T>},
        {"canFinishUpgrade", luaMethod<&canFinishUpgrade, T>},
        {"getNumCrystalsForFinishUpgrade", luaMethod<&getNumCrystalsForFinishUpgrade, T>},
        {"hasDrone", luaMethod<&hasDrone, T>},
        {"droneUID", luaMethod<&droneUID, T>},
        {"finishUpgrade", luaMethod<&finishUpgrade, T>},
        {"isUpgrading", luaMethod<&isUpgrading, T>},
        {"getUpgradeRemainedTime", luaMethod<&getUpgradeRemainedTime, T>},
        {"getUpgradeTime", luaMethod<&getUpgradeTime, T>},
        {"canUpgradeInstantly", luaMethod<&canUpgradeInstantly, T>},
        {"getNumCrystalsForUpgradeInstantly", luaMethod<&getNumCrystalsForUpgradeInstantly, T>},
        {"upgradeInstantly", luaMethod<&upgradeInstantly, T>},
        {"setLevel", luaMethod<&setLevel, T>},
        {"setPosition", luaMethod<&setPosition, T>},
        {"asBuilding", luaMethod<&asBuilding, T>},
        {"dev_incLevel", luaMethod<&dev_incLevel, T>},
        {"dev_decLevel", luaMethod<&dev_decLevel, T>},
        {"dev_setPosition", luaMethod<&dev_setPosition, T>},
        {"dev_finishUpgrade", luaMethod<&dev_finishUpgrade, T>},
        {"getMaxLevel", luaMethod<&getMaxLevel, T>},
        {"isHqLevelEnoughForUpgrade", luaMethod<&isHqLevelEnoughForUpgrade, T>},
        {"getBuildingGroup", luaMethod<&getBuildingGroup, T>},
        {"isLimitedTimeBuilding", luaMethod<&isLimitedTimeBuilding, T>},
        {"getTotalLimitedTime", luaMethod<&getTotalLimitedTime, T>},
        {"getRemainedLimitedTime", luaMethod<&getRemainedLimitedTime, T>},
        {"getBuildingType", luaMethod<&getBuildingType, T>},
        {"removeSelf", luaMethod<&removeSelf, T>},
    }};
    return rows;
}

// Registers the building class T: `before`, the shared rows, `after`, then "__gc".
template <LuaExportedClass T>
void exportBuildingClass(std::initializer_list<luaL_Reg> before, std::initializer_list<luaL_Reg> after) {
    // Taken by reference so that the rows land in the export record of T and not in a copy. Call
    // this once per class, as each call adds all rows and appends the class again.
    LuaClassExport& cls = luaClassExport<T>();
    for (const luaL_Reg& row : before) cls.methods.addMethod(row.name, row.func);
    for (const luaL_Reg& row : sharedRows<T>()) cls.methods.addMethod(row.name, row.func);
    for (const luaL_Reg& row : after) cls.methods.addMethod(row.name, row.func);
    // The finalizer is added here for every building class, so the row lists passed in should not
    // contain "__gc".
    cls.methods.addMethod("__gc", luaGc<T>);
    // Comes last, when the record already holds all its methods.
    luaZevDetail::appendClass(cls);
}

// A concrete building class: the shared rows, then its own.
template <LuaExportedClass T>
void exportBuildingClass(std::initializer_list<luaL_Reg> ownRows) {
    // The empty first list selects the two-list overload, so the shared rows come first. A class
    // with 3 rows of its own ends up with 36 + 3 + 1 = 40 methods.
    exportBuildingClass<T>({}, ownRows);
}

// The class Building: its info rows by type and level, the shared rows and its name rows.
void exportClass();

}  // namespace building_export
