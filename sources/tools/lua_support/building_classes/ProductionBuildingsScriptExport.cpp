// Own rows of the star port and the technology centre.
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"

namespace {

using namespace gameAPI;

// Converts the model's answer so that the script row has a float result. A float holds whole
// numbers exactly up to 16777216; 16777217 would come out as 16777216, so very large values lose
// their last digits. The row keeps the model's longer name,
// getProductionRemainedTimeForCrystalsCost, and only the bound function is this one.
float productionRemainedTimeForCrystalsCost(StarPort* p) {
    return static_cast<float>(p->getProductionRemainedTimeForCrystalsCost());
}
// Hands the resource type to the script as a plain number. The conversion to int32_t is implicit,
// so it compiles for a number or an unscoped enumeration, but it would stop compiling if the
// model's result became an enum class; a cast would then be needed here. The level is the only
// input, and no star port has to exist for the question.
int32_t shipUpgradeResourceType(int32_t shipLevel) { return StarPort::getInfo_shipUpgradeResourceType(shipLevel); }

// The technology centre's counterpart of the star port conversion above, with the same limit on
// exact whole numbers. It is a function of its own because the parameter type differs: each one
// calls the member of its own building class, although scripts see the same row name on both.
float techRemainedTimeForCrystalsCost(TechCenter* c) {
    return static_cast<float>(c->getProductionRemainedTimeForCrystalsCost());
}

}  // namespace

namespace building_classes_export {

// The model takes these enumerations as plain numbers; the scripts pass them as enumerations.
using units::UnitType;
using techs::TechType;

// Supplies the star port's list to exportClass, which adds it after the shared Building rows and
// before the closing "__gc". The header declares this specialization, so exportAll picks it over
// the empty primary template. It is not inline, which means the definition has to stay in a single
// source file; moving it into the header would define it once for every file that includes it.
template <>
Rows ownRows<StarPort>() {
    // Rows without LuaArgs take their script argument types from the member's signature. Where the
    // script passes a unit type, LuaArgs lists the types of the script arguments in order, without
    // the object: addUnitToProduction reads a UnitType and then a number, getStoredUnitIndex a
    // single UnitType. The list has to match the member's parameters in count and order, so a
    // parameter added to such a member needs its entry here too. The getInfo_ rows are static and
    // are called without a star port, and two rows bind the converting functions above.
    return {
        {"hasProduction", luaMethod<&StarPort::hasProduction>},
        {"isProductionInProgress", luaMethod<&StarPort::isProductionInProgress>},
        {"getStartTime", luaMethod<&StarPort::getStartTime>},
        {"getProductionTotalTime", luaMethod<&StarPort::getProductionTotalTime>},
        {"getProductionRemainedTime", luaMethod<&StarPort::getProductionRemainedTime>},
        {"getProductionRemainedTimeForCrystalsCost", luaMethod<&productionRemainedTimeForCrystalsCost>},
        {"getProductionCurrentUnitPercent", luaMethod<&StarPort::getProductionCurrentUnitPercent>},
        {"getProductionCurrentUnitRemainedTime", luaMethod<&StarPort::getProductionCurrentUnitRemainedTime>},
        {"getProductionCurrentUnitType", luaMethod<&StarPort::getProductionCurrentUnitType>},
        {"getProductionNumUnitGroups", luaMethod<&StarPort::getProductionNumUnitGroups>},
        {"getProductionUnitType", luaMethod<&StarPort::getProductionUnitType>},
        {"getProductionUnitCount", luaMethod<&StarPort::getProductionUnitCount>},
        {"canAddUnitToProduction", luaMethod<&StarPort::canAddUnitToProduction, LuaArgs<UnitType, int32_t>>},
        {"addUnitToProduction", luaMethod<&StarPort::addUnitToProduction, LuaArgs<UnitType, int32_t>>},
        {"removeUnitFromProduction", luaMethod<&StarPort::removeUnitFromProduction, LuaArgs<UnitType, int32_t>>},
        {"cancelUnitProduction", luaMethod<&StarPort::cancelUnitProduction>},
        {"canFinishProduction", luaMethod<&StarPort::canFinishProduction>},
        {"getNumCrystalsForFinishProduction", luaMethod<&StarPort::getNumCrystalsForFinishProduction>},
        {"finishProduction", luaMethod<&StarPort::finishProduction>},
        {"getTotalCapacity", luaMethod<&StarPort::getTotalCapacity>},
        {"getTotalFreeSpace", luaMethod<&StarPort::getTotalFreeSpace>},
        {"getNumShips", luaMethod<&StarPort::getNumShips>},
        {"getShipLevel", luaMethod<&StarPort::getShipLevel>},
        {"canShipUpgrade", luaMethod<&StarPort::canShipUpgrade>},
        {"canShipBuild", luaMethod<&StarPort::canShipBuild>},
        {"startShipUpgrade", luaMethod<&StarPort::startShipUpgrade>},
        {"cancelShipUpgrade", luaMethod<&StarPort::cancelShipUpgrade>},
        {"isShipUpgrading", luaMethod<&StarPort::isShipUpgrading>},
        {"getShipUpgradeTime", luaMethod<&StarPort::getShipUpgradeTime>},
        {"getShipUpgradeRemainedTime", luaMethod<&StarPort::getShipUpgradeRemainedTime>},
        {"isAnyShipUpgrading", luaMethod<&StarPort::isAnyShipUpgrading>},
        {"getUpgradingShipIndex", luaMethod<&StarPort::getUpgradingShipIndex>},
        {"getAnyShipUpgradePercent", luaMethod<&StarPort::getAnyShipUpgradePercent>},
        {"getAnyShipUpgradeRemainedTime", luaMethod<&StarPort::getAnyShipUpgradeRemainedTime>},
        {"canFinishShipUpgrade", luaMethod<&StarPort::canFinishShipUpgrade>},
        {"getNumCrystalsForFinishShipUpgrade", luaMethod<&StarPort::getNumCrystalsForFinishShipUpgrade>},
        {"finishShipUpgrade", luaMethod<&StarPort::finishShipUpgrade>},
        {"getInfo_shipsMaxCount", luaStaticMethod<StarPort, &StarPort::getInfo_shipsMaxCount>},
        {"getInfo_shipMaxLevel", luaStaticMethod<StarPort, &StarPort::getInfo_shipMaxLevel>},
        {"getInfo_shipUpgradeMinStarPortLevel", luaStaticMethod<StarPort, &StarPort::getInfo_shipUpgradeMinStarPortLevel>},
        {"getInfo_shipUpgradeResourceType", luaStaticMethod<StarPort, &shipUpgradeResourceType>},
        {"getInfo_shipUpgradeResourceCount", luaStaticMethod<StarPort, &StarPort::getInfo_shipUpgradeResourceCount>},
        {"getInfo_shipCapacity", luaStaticMethod<StarPort, &StarPort::getInfo_shipCapacity>},
        {"getNumStoredUnitGroups", luaMethod<&StarPort::getNumStoredUnitGroups>},
        {"getStoredUnitsSpaceSize", luaMethod<&StarPort::getStoredUnitsSpaceSize>},
        {"getStoredUnitIndex", luaMethod<&StarPort::getStoredUnitIndex, LuaArgs<UnitType>>},
        {"getStoredUnitCount", luaMethod<&StarPort::getStoredUnitCount>},
        {"hasUnitInStore", luaMethod<&StarPort::hasUnitInStore, LuaArgs<UnitType, int32_t>>},
        {"removeUnitFromStore", luaMethod<&StarPort::removeUnitFromStore, LuaArgs<UnitType, int32_t>>},
        {"dev_setUnits", luaMethod<&StarPort::dev_setUnits, LuaArgs<UnitType, int32_t>>},
        {"getTotalMercenariesProcessTime", luaMethod<&StarPort::getTotalMercenariesProcessTime>},
        {"getRemainedMercenariesProcessTime", luaMethod<&StarPort::getRemainedMercenariesProcessTime>},
    };
}

// Supplies the technology centre's list on the same terms as the star port's. Several names appear
// in both, such as hasProduction, finishProduction and getTotalCapacity, yet each is bound to the
// member of its own class. Changing one of them in the star port's list therefore leaves this one
// as it was, and scripts that treat both buildings alike need the two kept in step.
template <>
Rows ownRows<TechCenter>() {
    // Enumeration arguments are TechType here: canAddTechToProduction and addTechToStore read a
    // TechType and then a number, while getTechLevel and startTechUpgrade read a TechType alone.
    // Upgrade rows such as cancelTechUpgrade, finishTechUpgrade and getTechUpgradePercent carry no
    // LuaArgs, so they follow the member's own signature. Production, store and upgrade have
    // separate rows: addTechToProduction and addTechToStore are bound to different members and
    // cannot stand in for each other. getProductionRemainedTimeForCrystalsCost goes through the
    // float conversion above, and the two getInfo_ rows at the top need no building.
    return {
        {"getInfo_productionSpeedCoef", luaStaticMethod<TechCenter, &TechCenter::getInfo_productionSpeedCoef>},
        {"getInfo_capacity", luaStaticMethod<TechCenter, &TechCenter::getInfo_capacity>},
        {"hasProduction", luaMethod<&TechCenter::hasProduction>},
        {"getProductionTotalTime", luaMethod<&TechCenter::getProductionTotalTime>},
        {"getProductionRemainedTime", luaMethod<&TechCenter::getProductionRemainedTime>},
        {"getProductionRemainedTimeForCrystalsCost", luaMethod<&techRemainedTimeForCrystalsCost>},
        {"getProductionCurrentTechPercent", luaMethod<&TechCenter::getProductionCurrentTechPercent>},
        {"getProductionCurrentTechRemainedTime", luaMethod<&TechCenter::getProductionCurrentTechRemainedTime>},
        {"getProductionCurrentTechType", luaMethod<&TechCenter::getProductionCurrentTechType>},
        {"getProductionNumTechGroups", luaMethod<&TechCenter::getProductionNumTechGroups>},
        {"getProductionTechType", luaMethod<&TechCenter::getProductionTechType>},
        {"getProductionTechCount", luaMethod<&TechCenter::getProductionTechCount>},
        {"getProductionTechCountMax", luaMethod<&TechCenter::getProductionTechCountMax>},
        {"getProductionTechGroupRemainedTime", luaMethod<&TechCenter::getProductionTechGroupRemainedTime>},
        {"canAddTechToProduction", luaMethod<&TechCenter::canAddTechToProduction, LuaArgs<TechType, int32_t>>},
        {"addTechToProduction", luaMethod<&TechCenter::addTechToProduction, LuaArgs<TechType, int32_t>>},
        {"removeTechFromProduction", luaMethod<&TechCenter::removeTechFromProduction, LuaArgs<TechType, int32_t>>},
        {"cancelTechProduction", luaMethod<&TechCenter::cancelTechProduction>},
        {"canFinishProduction", luaMethod<&TechCenter::canFinishProduction>},
        {"getNumCrystalsForFinishProduction", luaMethod<&TechCenter::getNumCrystalsForFinishProduction>},
        {"finishProduction", luaMethod<&TechCenter::finishProduction>},
        {"speedUpTechProduction", luaMethod<&TechCenter::speedUpTechProduction>},
        {"recalcProductionTime", luaMethod<&TechCenter::recalcProductionTime>},
        {"getTotalCapacity", luaMethod<&TechCenter::getTotalCapacity>},
        {"getTotalFreeSpace", luaMethod<&TechCenter::getTotalFreeSpace>},
        {"getNumStoredTechGroups", luaMethod<&TechCenter::getNumStoredTechGroups>},
        {"getStoredTechType", luaMethod<&TechCenter::getStoredTechType>},
        {"getStoredTechIndex", luaMethod<&TechCenter::getStoredTechIndex, LuaArgs<TechType>>},
        {"getStoredTechCount", luaMethod<&TechCenter::getStoredTechCount>},
        {"getStoredTechsSpaceSize", luaMethod<&TechCenter::getStoredTechsSpaceSize>},
        {"canAddTechToStore", luaMethod<&TechCenter::canAddTechToStore, LuaArgs<TechType, int32_t>>},
        {"addTechToStore", luaMethod<&TechCenter::addTechToStore, LuaArgs<TechType, int32_t>>},
        {"hasTechInStore", luaMethod<&TechCenter::hasTechInStore, LuaArgs<TechType, int32_t>>},
        {"removeTechFromStore", luaMethod<&TechCenter::removeTechFromStore, LuaArgs<TechType, int32_t>>},
        {"isTechAvailable", luaMethod<&TechCenter::isTechAvailable, LuaArgs<TechType>>},
        {"getTechLevel", luaMethod<&TechCenter::getTechLevel, LuaArgs<TechType>>},
        {"getNumCrystalsForUpgradeTechInstantly", luaMethod<&TechCenter::getNumCrystalsForUpgradeTechInstantly, LuaArgs<TechType>>},
        {"isTechUpgradeAvailable", luaMethod<&TechCenter::isTechUpgradeAvailable, LuaArgs<TechType>>},
        {"canTechUpgrade", luaMethod<&TechCenter::canTechUpgrade, LuaArgs<TechType>>},
        {"isTechUpgrading", luaMethod<&TechCenter::isTechUpgrading>},
        {"getUpgradingTechType", luaMethod<&TechCenter::getUpgradingTechType>},
        {"startTechUpgrade", luaMethod<&TechCenter::startTechUpgrade, LuaArgs<TechType>>},
        {"cancelTechUpgrade", luaMethod<&TechCenter::cancelTechUpgrade>},
        {"canFinishTechUpgrade", luaMethod<&TechCenter::canFinishTechUpgrade>},
        {"getNumCrystalsForFinishTechUpgrade", luaMethod<&TechCenter::getNumCrystalsForFinishTechUpgrade>},
        {"finishTechUpgrade", luaMethod<&TechCenter::finishTechUpgrade>},
        {"finishTechUpgradeByOffer", luaMethod<&TechCenter::finishTechUpgradeByOffer>},
        {"canUpgradeTechInstantly", luaMethod<&TechCenter::canUpgradeTechInstantly, LuaArgs<TechType>>},
        {"upgradeTechInstantly", luaMethod<&TechCenter::upgradeTechInstantly, LuaArgs<TechType>>},
        {"getTechUpgradeRemainedTime", luaMethod<&TechCenter::getTechUpgradeRemainedTime>},
        {"getTechUpgradePercent", luaMethod<&TechCenter::getTechUpgradePercent>},
    };
}

}  // namespace building_classes_export
