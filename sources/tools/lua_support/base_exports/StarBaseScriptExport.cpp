/*
 * Registers the script classes of the star base and of its heroes, each as a table of script names
 * and bound functions. A row binds either a member of the model class directly or a free function
 * that takes the object first. Those free functions come partly from star_base_rows, shared with
 * StarBaseHelper, and partly from the unnamed namespace here, for operations that are not declared
 * there. The using directive makes both sets visible side by side, so giving a local function the
 * name of a shared one would make the &name in a row ambiguous.
 */
#include "sources/tools/lua_support/base_exports/StarBaseScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/tools/lua_support/base_exports/StarBaseRows.h"

namespace {

using namespace star_base_rows;
using gameAPI::heroes::Hero;

// The signature decides how the script's arguments are typed: the first one arrives as a
// BuildingType and the second as a plain number.
Building* getBuildingOfType(StarBase* b, Building::BuildingType type, int32_t index) {
    return b->getBuildingOfType(type, index);
}
Garbage* dev_garbageCreate(StarBase* b, Garbage::GarbageType type, Vec2 cell) {
    return b->dev_garbageCreate(type, cell);
}
Decoration* dev_decorationCreate(StarBase* b, Decoration::DecorationType type, Vec2 cell) {
    return b->dev_decorationCreate(type, cell);
}
bool dev_setResource(StarBase* b, ResourceType type, int32_t count) { return b->dev_setResource(type, count); }
// The wrapper carries the name held in kCorporateHQ, luaL_CorporateHQ, and treats the object as a
// Building, so the row does not answer a CorporateHQ typed pointer.
ForeignObject<Building, kCorporateHQ> getCorporateHQ(StarBase* b) { return {b->getCorporateHQ()}; }
// static_cast makes no check at run time: the call relies on the base answering a building that
// really is a BaseUnitResearch. A null answer stays null through the cast.
gameAPI::BaseUnitResearch* getUnitResearchBuildingOfType(StarBase* b, Building::BuildingType type) {
    return static_cast<gameAPI::BaseUnitResearch*>(b->getUnitResearchBuildingOfType(type));
}
// Points at the player info the base itself refers to, so what a script changes through it is
// changed for the base too.
ForeignObject<gameAPI::PlayerInfo, kPlayerInfo> getPlayerInfoPtr(StarBase* b) { return {&b->getPlayerInfo()}; }

bool setRepaired(Hero* hero) { return hero->setRepaired(); }
// The script's number is read as unsigned and the model takes a signed one. Values up to
// 2147483647 pass unchanged, while 4294967295 would arrive as -1.
bool setToDefence(Hero* hero, uint32_t heroPadUID) { return hero->setToDefence(static_cast<int32_t>(heroPadUID)); }

}  // namespace

namespace star_base_export {

void exportClasses() {
    // The string is the name scripts call, so changing it breaks them, while the bound member may
    // be renamed freely. Some pairs differ already: getGarbageCount binds getGarbagesCount,
    // getGarbageByIndex binds getGarbage, and getNumMissionsNeedToCompleteForMultiplayer binds
    // getMissionsForMultiplayer.
    luaExportClass<StarBase>({
        {"getMode", luaMethod<&StarBase::getMode>},
        {"createBuilding", luaMethod<&StarBase::createBuilding>},
        {"createGarbage", luaMethod<&createGarbage>},
        {"createDecoration", luaMethod<&createDecoration>},
        {"tutor_createDecoration", luaMethod<&tutor_createDecoration>},
        {"getBuildingOfType", luaMethod<&getBuildingOfType>},
        {"getPlayerId", luaMethod<&StarBase::getPlayerId>},
        {"getPlayerName", luaMethod<&getPlayerName>},
        {"getRank", luaMethod<&StarBase::getRank>},
        {"getResourceCapacity", luaMethod<&getResourceCapacity>},
        {"getResource", luaMethod<&getResource>},
        {"addResource", luaMethod<&addResource>},
        {"getCrystals", luaMethod<&StarBase::getCrystals>},
        {"getAntimatter", luaMethod<&StarBase::getAntimatter>},
        {"addCrystals", luaMethod<&addCrystals>},
        {"getExp", luaMethod<&StarBase::getExp>},
        {"getExpForRankUp", luaMethod<&StarBase::getExpForRankUp>},
        {"getTrophies", luaMethod<&StarBase::getTrophies>},
        {"getHeadquartersLevel", luaMethod<&StarBase::getHeadquartersLevel>},
        {"getBuildingsCount", luaMethod<&getBuildingsCount>},
        {"getDecorationsCount", luaMethod<&StarBase::getDecorationsCount>},
        {"getDecoration", luaMethod<&StarBase::getDecoration>},
        {"getGarbageCount", luaMethod<&StarBase::getGarbagesCount>},
        {"getGarbageByIndex", luaMethod<&StarBase::getGarbage>},
        {"dev_buildingCreate", luaMethod<&StarBase::dev_buildingCreate>},
        {"dev_buildingRemove", luaMethod<&StarBase::dev_buildingRemove>},
        {"dev_garbageCreate", luaMethod<&dev_garbageCreate>},
        {"dev_garbageRemove", luaMethod<&StarBase::dev_garbageRemove>},
        {"dev_decorationCreate", luaMethod<&dev_decorationCreate>},
        {"dev_decorationRemove", luaMethod<&StarBase::dev_decorationRemove>},
        {"dev_setResource", luaMethod<&dev_setResource>},
        {"dev_setCrystals", luaMethod<&StarBase::dev_setCrystals>},
        {"dev_setAntimatter", luaMethod<&StarBase::dev_setAntimatter>},
        {"dev_saveChanges", luaMethod<&StarBase::dev_saveChanges>},
        {"dev_dropEpicState", luaMethod<&StarBase::dev_dropEpicState>},
        {"dev_getTotalEpicAttack", luaMethod<&StarBase::getTotalEpicAttacks>},
        {"getBuildingUpgradeCost", luaMethod<&StarBase::getBuildingUpgradeCost>},
        {"getBuildingUpgradeTime", luaMethod<&StarBase::getBuildingUpgradeTime>},
        {"getUnitProductionTime", luaMethod<&getUnitProductionTime>},
        {"getUnitProductionTimeForCrystalsCost", luaMethod<&getUnitProductionTimeForCrystalsCost>},
        {"getStarPortShipUpgradeTime", luaMethod<&StarBase::getStarPortShipUpgradeTime>},
        {"getCorporationInfo", luaMethod<&getCorporationInfo>},
        {"getStarportsCount", luaMethod<&StarBase::getStarportsCount>},
        {"getStarportAtIndex", luaMethod<&getStarportAtIndex>},
        {"getCorporateHQ", luaMethod<&getCorporateHQ>},
        {"getAttackInfoPtr", luaMethod<&getAttackInfoPtr>},
        {"getUnitResearchBuildingOfType", luaMethod<&getUnitResearchBuildingOfType>},
        {"getNumMissionsNeedToCompleteForMultiplayer", luaMethod<&StarBase::getMissionsForMultiplayer>},
        {"getPlayerInfoPtr", luaMethod<&getPlayerInfoPtr>},
        {"getSurfacesPtr", luaMethod<&getSurfacesPtr>},
        {"editorBuildingRemove", luaMethod<&StarBase::editorBuildingRemove>},
        {"editorDecorationRemove", luaMethod<&StarBase::editorDecorationRemove>},
    });
    // setRepaired and setToDefence bind the functions above, not the Hero members of the same
    // names; the other rows bind members directly.
    luaExportClass<Hero>({
        {"isValid", luaMethod<&Hero::isValid>},
        {"getType", luaMethod<&Hero::getType>},
        {"getLevel", luaMethod<&Hero::getLevel>},
        {"getCooldown", luaMethod<&Hero::getCooldown>},
        {"getReceiveDamage", luaMethod<&Hero::getReceiveDamage>},
        {"isEnabledForAttack", luaMethod<&Hero::isEnabledForAttack>},
        {"isEnabledForDefence", luaMethod<&Hero::isEnabledForDefence>},
        {"setToAttack", luaMethod<&Hero::setToAttack>},
        {"setRepaired", luaMethod<&setRepaired>},
        {"setToDefence", luaMethod<&setToDefence>},
    });
}

}  // namespace star_base_export
