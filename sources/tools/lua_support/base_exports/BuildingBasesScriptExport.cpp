/*
 * Registers with Lua the building classes whose configuration scripts read by class, plus the unit
 * research class and the mine boost. Nearly all rows are static methods that need no object;
 * getUpgradingUnitType is the one called on a building. The rows bind the game's own static
 * functions directly, or small functions defined here where the signature has to be spelled out.
 */
#include "sources/tools/lua_support/base_exports/BuildingBasesScriptExport.h"

#include "sources/gameAPI/logic/boost/boost.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"

namespace {

using gameAPI::BaseMine;
using gameAPI::BaseStorage;
using gameAPI::BaseTower;
using gameAPI::BaseUnitResearch;

// The cast fixes the result type as units::UnitType, and the binding picks its Lua conversion from
// that type.
units::UnitType getUpgradingUnitType(BaseUnitResearch* building) {
    return static_cast<units::UnitType>(building->getUpgradingUnitType());
}

}  // namespace

namespace building_bases_export {

// Kept outside the unnamed namespace so that other building exports can bind the same function.
int32_t getUnitCurrentLevel(units::UnitType unitType, gameAPI::StarBase* starBase) {
    return BaseUnitResearch::getUnitCurrentLevel(unitType, starBase);
}

void exportClasses() {
    luaExportClass<BaseStorage>({
        {"getInfo_capacity", luaStaticMethod<BaseStorage, &BaseStorage::getInfo_capacity>},
    });
    luaExportClass<BaseMine>({
        {"getInfo_RPH", luaStaticMethod<BaseMine, &BaseMine::getInfo_RPH>},
    });
    luaExportClass<BaseTower>({
        {"getInfo_targetType", luaStaticMethod<BaseTower, &BaseTower::getInfo_targetType>},
        {"getInfo_damageType", luaStaticMethod<BaseTower, &BaseTower::getInfo_damageType>},
        {"getInfo_splashSize", luaStaticMethod<BaseTower, &BaseTower::getInfo_splashSize>},
        {"getInfo_priorityTarget", luaStaticMethod<BaseTower, &BaseTower::getInfo_priorityTarget>},
        {"getInfo_favoriteUnit", luaStaticMethod<BaseTower, &BaseTower::getInfo_favoriteUnit>},
        {"getInfo_maxDist", luaStaticMethod<BaseTower, &BaseTower::getInfo_maxDist>},
        {"getInfo_minDist", luaStaticMethod<BaseTower, &BaseTower::getInfo_minDist>},
        {"getInfo_DPS", luaStaticMethod<BaseTower, &BaseTower::getInfo_DPS>},
        {"getInfo_shotSpeed", luaStaticMethod<BaseTower, &BaseTower::getInfo_shotSpeed>},
    });
    // Inside this namespace the plain name &getUnitCurrentLevel means the function above, not the
    // static method of BaseUnitResearch that it forwards to.
    luaExportClass<BaseUnitResearch>({
        {"getUnitCurrentLevel", luaStaticMethod<BaseUnitResearch, &getUnitCurrentLevel>},
        {"getUpgradingUnitType", luaMethod<&getUpgradingUnitType>},
    });
    // MineBoostHelper has no members and serves as the class tag only; the cost comes from a free
    // function of the boost logic.
    luaExportClass<MineBoostHelper>({
        {"getInfo_crystalCost", luaStaticMethod<MineBoostHelper, &gameAPI::boost::getCrystalCost>},
    });
}

}  // namespace building_bases_export
