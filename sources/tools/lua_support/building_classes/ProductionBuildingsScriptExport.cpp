// Own rows of the star port and the technology centre.
#include "sources/tools/lua_support/building_classes/BuildingClassesScriptExport.h"

namespace {

using namespace gameAPI;

float productionRemainedTimeForCrystalsCost(StarPort* p) {
    return static_cast<float>(p->getProductionRemainedTimeForCrystalsCost());
}
int32_t shipUpgradeResourceType(int32_t shipLevel) { return StarPort::getInfo_shipUpgradeResourceType(shipLevel); }

float techRemainedTimeForCrystalsCost(TechCenter* c) {
    return static_cast<float>(c->getProductionRemainedTimeForCrystalsCost());
}

}  // namespace

namespace building_classes_export {

template <>
Rows ownRows<StarPort>() {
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
        {"canAddUnitToProduction", luaMethod<&StarPort::canAddUnitToProduction>},
        {"addUnitToProduction", luaMethod<&StarPort::addUnitToProduction>},
        {"removeUnitFromProduction", luaMethod<&StarPort::removeUnitFromProduction>},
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
        {"getStoredUnitIndex", luaMethod<&StarPort::getStoredUnitIndex>},
        {"getStoredUnitCount", luaMethod<&StarPort::getStoredUnitCount>},
        {"hasUnitInStore", luaMethod<&StarPort::hasUnitInStore>},
        {"removeUnitFromStore", luaMethod<&StarPort::removeUnitFromStore>},
        {"dev_setUnits", luaMethod<&StarPort::dev_setUnits>},
        {"getTotalMercenariesProcessTime", luaMethod<&StarPort::getTotalMercenariesProcessTime>},
        {"getRemainedMercenariesProcessTime", luaMethod<&StarPort::getRemainedMercenariesProcessTime>},
    };
}

template <>
Rows ownRows<TechCenter>() {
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
        {"canAddTechToProduction", luaMethod<&TechCenter::canAddTechToProduction>},
        {"addTechToProduction", luaMethod<&TechCenter::addTechToProduction>},
        {"removeTechFromProduction", luaMethod<&TechCenter::removeTechFromProduction>},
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
        {"getStoredTechIndex", luaMethod<&TechCenter::getStoredTechIndex>},
        {"getStoredTechCount", luaMethod<&TechCenter::getStoredTechCount>},
        {"getStoredTechsSpaceSize", luaMethod<&TechCenter::getStoredTechsSpaceSize>},
        {"canAddTechToStore", luaMethod<&TechCenter::canAddTechToStore>},
        {"addTechToStore", luaMethod<&TechCenter::addTechToStore>},
        {"hasTechInStore", luaMethod<&TechCenter::hasTechInStore>},
        {"removeTechFromStore", luaMethod<&TechCenter::removeTechFromStore>},
        {"isTechAvailable", luaMethod<&TechCenter::isTechAvailable>},
        {"getTechLevel", luaMethod<&TechCenter::getTechLevel>},
        {"getNumCrystalsForUpgradeTechInstantly", luaMethod<&TechCenter::getNumCrystalsForUpgradeTechInstantly>},
        {"isTechUpgradeAvailable", luaMethod<&TechCenter::isTechUpgradeAvailable>},
        {"canTechUpgrade", luaMethod<&TechCenter::canTechUpgrade>},
        {"isTechUpgrading", luaMethod<&TechCenter::isTechUpgrading>},
        {"getUpgradingTechType", luaMethod<&TechCenter::getUpgradingTechType>},
        {"startTechUpgrade", luaMethod<&TechCenter::startTechUpgrade>},
        {"cancelTechUpgrade", luaMethod<&TechCenter::cancelTechUpgrade>},
        {"canFinishTechUpgrade", luaMethod<&TechCenter::canFinishTechUpgrade>},
        {"getNumCrystalsForFinishTechUpgrade", luaMethod<&TechCenter::getNumCrystalsForFinishTechUpgrade>},
        {"finishTechUpgrade", luaMethod<&TechCenter::finishTechUpgrade>},
        {"finishTechUpgradeByOffer", luaMethod<&TechCenter::finishTechUpgradeByOffer>},
        {"canUpgradeTechInstantly", luaMethod<&TechCenter::canUpgradeTechInstantly>},
        {"upgradeTechInstantly", luaMethod<&TechCenter::upgradeTechInstantly>},
        {"getTechUpgradeRemainedTime", luaMethod<&TechCenter::getTechUpgradeRemainedTime>},
        {"getTechUpgradePercent", luaMethod<&TechCenter::getTechUpgradePercent>},
    };
}

}  // namespace building_classes_export
