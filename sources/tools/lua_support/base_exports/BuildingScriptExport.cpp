/*
 * Supplies the functions behind the Lua methods of buildings and registers the script class
 * Building itself. Each function in detail takes the building as its first argument, forwards to
 * the matching member and settles what Lua sees: the result type and any argument that scripts may
 * not choose. The shared table in the header takes the addresses of these functions for every
 * building class, so a change here reaches all of them. exportClass then adds the rows that belong
 * to Building alone.
 */
#include "sources/tools/lua_support/base_exports/BuildingScriptExport.h"

namespace building_export {

namespace detail {

bool makeDamage(Building* b, double damage) { return b->applyDamage(damage); }
// Scripts receive the UID as an unsigned 32-bit number, so a negative value would show up as a
// large positive one.
uint32_t getUID(Building* b) { return static_cast<uint32_t>(b->getUID()); }
int32_t getLevel(Building* b) { return b->getLevel(); }
// Health and maximum health are both narrowed to float, so scripts compare two values of the same
// precision.
float getHealth(Building* b) { return static_cast<float>(b->getHealth()); }
float getMaxHealth(Building* b) { return static_cast<float>(b->getMaxHealth()); }
bool setHealth(Building* b, int32_t health) { return b->setHealth(health); }
Vec2 getPosition(Building* b) { return b->getPosition(); }
// The flag is fixed to false here and in startUpgrade, so the check and the start run under the
// same condition and scripts cannot pass another value.
bool canUpgrade(Building* b) { return b->canUpgrade(false); }
bool startUpgrade(Building* b) { return b->startUpgrade(false); }
bool cancelUpgrade(Building* b) { return b->cancelUpgrade(); }
bool canFinishUpgrade(Building* b) { return b->canFinishUpgrade(); }
int32_t getNumCrystalsForFinishUpgrade(Building* b) { return b->getNumCrystalsForFinishUpgrade(); }
bool hasDrone(Building* b) { return b->hasDrone(); }
int32_t droneUID(Building* b) { return b->droneUID(); }
bool finishUpgrade(Building* b) { return b->finishUpgrade(); }
bool isUpgrading(Building* b) { return b->isUpgrading(); }
float getUpgradeRemainedTime(Building* b) { return b->getUpgradeRemainedTime(); }
float getUpgradeTime(Building* b) { return static_cast<float>(b->getUpgradeTime()); }
bool canUpgradeInstantly(Building* b) { return b->canUpgradeInstantly(); }
int32_t getNumCrystalsForUpgradeInstantly(Building* b) { return b->getNumCrystalsForUpgradeInstantly(); }
// Unlike the flag of startUpgrade, this one is left to the script, which has to pass it as an
// argument.
bool upgradeInstantly(Building* b, bool notify) { return b->upgradeInstantly(notify); }
bool setLevel(Building* b, int32_t level) { return b->setLevel(level); }
bool setPosition(Building* b, Vec2 cell) { return b->setPosition(cell); }
// Returns the same object typed as Building*. Called on an object of a concrete building class, it
// gives the script a handle of the class Building to that same object.
Building* asBuilding(Building* b) { return b; }
bool dev_incLevel(Building* b) { return b->dev_incLevel(); }
bool dev_decLevel(Building* b) { return b->dev_decLevel(); }
bool dev_setPosition(Building* b, Vec2 cell) { return b->dev_setPosition(cell); }
bool dev_finishUpgrade(Building* b) { return b->dev_finishUpgrade(); }
int32_t getMaxLevel(Building* b) { return b->getMaxLevel(); }
bool isHqLevelEnoughForUpgrade(Building* b) { return b->isHqLevelEnoughForUpgrade(); }
Building::BuildingGroup getBuildingGroup(Building* b) { return b->getBuildingGroup(); }
bool isLimitedTimeBuilding(Building* b) { return b->isLimitedTimeBuilding(); }
float getTotalLimitedTime(Building* b) { return static_cast<float>(b->getTotalLimitedTime()); }
float getRemainedLimitedTime(Building* b) { return b->getRemainedLimitedTime(); }
Building::BuildingType getBuildingType(Building* b) { return b->getBuildingType(); }
bool removeSelf(Building* b) { return b->removeSelf(); }

}  // namespace detail

// Needs the two-list form of exportBuildingClass because Building has rows on both sides of the
// shared ones: 12 info readers before them and 2 name lookups after. With the 36 shared rows and
// "__gc" that makes 51 methods. The info and name rows are static, so scripts call them on the
// class without a building.
void exportClass() {
    exportBuildingClass<Building>(
        {
            {"getInfo_maxLevel", luaStaticMethod<Building, &Building::getInfo_maxLevel>},
            {"getInfo_hqMinLevel", luaStaticMethod<Building, &Building::getInfo_hqMinLevel>},
            {"getInfo_health", luaStaticMethod<Building, &Building::getInfo_health>},
            {"getInfo_healthWithBonuses", luaStaticMethod<Building, &Building::getInfo_healthWithBonuses>},
            {"getInfo_upgradeCostResource", luaStaticMethod<Building, &Building::getInfo_upgradeCostResource>},
            {"getInfo_upgradeCost", luaStaticMethod<Building, &Building::getInfo_upgradeCost>},
            {"getInfo_maxCount", luaStaticMethod<Building, &Building::getInfo_maxCount>},
            {"getInfo_needCrystalsForBuild", luaStaticMethod<Building, &Building::getInfo_needCrystalsForBuild>},
            {"getInfo_getNumCrystalsForBuildNew",
             luaStaticMethod<Building, &Building::getInfo_getNumCrystalsForBuildNew>},
            {"getInfo_needAntimatterForBuild", luaStaticMethod<Building, &Building::getInfo_needAntimatterForBuild>},
            {"getInfo_getNumAntimatterForBuild",
             luaStaticMethod<Building, &Building::getInfo_getNumAntimatterForBuild>},
            {"getInfo_getBuildingLimitedTime",
             luaStaticMethod<Building, &Building::getInfo_getBuildingLimitedTime>},
        },
        {
            {"getTypeName", luaStaticMethod<Building, &Building::getTypeName>},
            {"getTypeByName", luaStaticMethod<Building, &Building::getTypeByName>},
        });
}

}  // namespace building_export
