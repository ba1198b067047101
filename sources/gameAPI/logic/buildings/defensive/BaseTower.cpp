/*
 * Reads the combat stats of towers from the towers config by building type and level, and raises a
 * tower's health during an attack. The stat getters are static, so they work without a building;
 * they share one lookup, give a fallback for an absent value and turn config names into unit enum
 * values. The health step also depends on the star base's attack status, inventory and
 * corporation.
 */
#include <cstring>

#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/units/units.h"

namespace {

using gameAPI::Building;
using namespace gameAPI::config_reader;

plist::Elem towerLevel(Building::BuildingType type, int32_t level) {
    return entryAt(document(ctTowers).getElem(Building::getTypeName(type)), level);
}

bool inAttack(gameAPI::StarBase* starBase) {
    const int32_t status = starBase->getAttackInfo().getStatus();
    // Relies on the order of the status values: everything from sInited through sFinished counts,
    // so a finished attack is still included.
    return status >= gameAPI::AttackInfo::sInited && status <= gameAPI::AttackInfo::sFinished;
}

}  // namespace

namespace gameAPI {

void BaseTower::updateLevelParams() {
    Building::updateLevelParams();
    // This and the following early returns leave the health as the base call set it.
    if (!inAttack(mStarBase)) return;
    const int32_t moduleType = Module::getTypeForBuilding(getBuildingType());
    if (moduleType >= Module::numTypes) return;
    const Module* module = mStarBase->getInventory().getActiveModuleByType(moduleType);
    if (!module || !module->hasAttribute(Module::aHealth)) return;
    const double value = module->getAttributeValue(Module::aHealth);
    // The module value is a percentage, and the fraction is dropped after each of the two factors.
    // With a maximum of 1001, a value of 15 gives 1151.15, kept as 1151; a corporation coefficient
    // of 1.1 then gives 1266.
    mMaxHealth = static_cast<int32_t>((value * 0.01 + 1.0) * mMaxHealth);
    const float coef = static_cast<float>(mStarBase->getCorporationInfo().getBuildingsDefenseCoef());
    mMaxHealth = static_cast<int32_t>(coef * static_cast<float>(mMaxHealth));
    // Without this the tower would stay at its earlier health, below the raised maximum.
    mHealth = mMaxHealth;
}

int32_t BaseTower::getInfo_targetType(BuildingType type, int32_t level) {
    return units::getTargetTypeByName(towerLevel(type, level).getElem("target").getString(""));
}

int32_t BaseTower::getInfo_damageType(BuildingType type, int32_t level) {
    return units::getDamageTypeByName(towerLevel(type, level).getElem("damage").getString(""));
}

float BaseTower::getInfo_splashSize(BuildingType type, int32_t level) {
    return towerLevel(type, level).getElem("splash_size").getFloat(0.0f);
}

int32_t BaseTower::getInfo_priorityTarget(BuildingType type, int32_t level) {
    return units::getPriorityTargetTypeByName(towerLevel(type, level).getElem("priority").getString(""));
}

int32_t BaseTower::getInfo_favoriteUnit(BuildingType type, int32_t level) {
    const char* name = towerLevel(type, level).getElem("favorite_unit").getString("none");
    // The result numUnitTypes means no favorite, so callers must check for it before using the
    // value as a unit type. "none" is handled before the name lookup because it is not a unit
    // name.
    return std::strcmp(name, "none") == 0 ? units::numUnitTypes : units::getUnitType(name);
}

float BaseTower::getInfo_favoriteDamageCoef(BuildingType type, int32_t level) {
    return towerLevel(type, level).getElem("favorite_dmg_coef").getFloat(1.0f);
}

float BaseTower::getInfo_maxDist(BuildingType type, int32_t level) {
    return towerLevel(type, level).getElem("max_dist").getFloat(0.0f);
}

float BaseTower::getInfo_minDist(BuildingType type, int32_t level) {
    return towerLevel(type, level).getElem("min_dist").getFloat(0.0f);
}

int32_t BaseTower::getInfo_DPS(BuildingType type, int32_t level) { return towerLevel(type, level).getElem("dps").getInt(0); }

float BaseTower::getInfo_shotSpeed(BuildingType type, int32_t level) {
    return towerLevel(type, level).getElem("speed").getFloat(0.0f);
}

}  // namespace gameAPI
