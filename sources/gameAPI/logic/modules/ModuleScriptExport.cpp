/*
 * Exposes Module to Lua as a table of name and function pairs. Entries made with luaMethod bind
 * member functions and act on one module; those made with luaStaticMethod need no module, so
 * scripts can ask for names, caps and type conversions without holding one. Two local wrappers
 * adapt signatures in which the script side uses an unsigned level.
 */
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

using gameAPI::Module;

// The cast leaves caps of 0 and above unchanged; a cap of -1 would reach the script as 4294967295.
uint32_t getMaxLevel(int32_t tier) { return static_cast<uint32_t>(Module::getMaxLevel(tier)); }
// Takes the level unsigned, to match what getMaxLevel hands out, and makes it signed again for the
// lookup. A level of 4294967295 turns into -1, fails the range check there and gives 0.
int32_t getInfo_attributeValue(int32_t attribute, int32_t tier, uint32_t level) {
    return Module::getInfo_attributeValue(attribute, tier, static_cast<int32_t>(level));
}

}  // namespace

namespace module_export {

// The quoted names are the interface scripts call, so renaming one breaks scripts while the C++
// still compiles.
void registerAll() {
    // An unqualified &getMaxLevel or &getInfo_attributeValue means the wrapper above, while the
    // Module:: entries bind the class directly. getHeroTypeMatching stands among the static
    // conversions but is bound as a method, so it needs an instance.
    luaExportClass<Module>({
        {"getUID", luaMethod<&Module::getUID>},
        {"getType", luaMethod<&Module::getType>},
        {"getAttributeValue", luaMethod<&Module::getAttributeValue>},
        {"getTier", luaMethod<&Module::getTier>},
        {"getLevel", luaMethod<&Module::getLevel>},
        {"isActive", luaMethod<&Module::isActive>},
        {"isPlayerSeen", luaMethod<&Module::isPlayerSeen>},
        {"isPlayerSeenSetup", luaMethod<&Module::isPlayerSeenSetup>},
        {"isInTemporarySlot", luaMethod<&Module::isInTemporarySlot>},
        {"isRequireUserAction", luaMethod<&Module::isRequireUserAction>},
        {"getSellPrice", luaMethod<&Module::getSellPrice>},
        {"getMaxLevel", luaStaticMethod<Module, &getMaxLevel>},
        {"getTypeName", luaStaticMethod<Module, &Module::getTypeName>},
        {"getTypeByName", luaStaticMethod<Module, &Module::getTypeByName>},
        {"getTierName", luaStaticMethod<Module, &Module::getTierName>},
        {"getTierByName", luaStaticMethod<Module, &Module::getTierByName>},
        {"getInfo_attributeValue", luaStaticMethod<Module, &getInfo_attributeValue>},
        {"getTypeForUnit", luaStaticMethod<Module, &Module::getTypeForUnit>},
        {"getTypeForBuilding", luaStaticMethod<Module, &Module::getTypeForBuilding>},
        {"getTypeForTech", luaStaticMethod<Module, &Module::getTypeForTech>},
        {"getTypeForHero", luaStaticMethod<Module, &Module::getTypeForHero>},
        {"getUnitTypeOfType", luaStaticMethod<Module, &Module::getUnitTypeOfType>},
        {"getBuildingTypeOfType", luaStaticMethod<Module, &Module::getBuildingTypeOfType>},
        {"getTechTypeOfType", luaStaticMethod<Module, &Module::getTechTypeOfType>},
        {"getHeroTypeOfType", luaStaticMethod<Module, &Module::getHeroTypeOfType>},
        {"getHeroTypeMatching", luaMethod<&Module::getHeroTypeMatching>},
        {"isForUnit", luaStaticMethod<Module, &Module::isForUnit>},
        {"isForBuilding", luaStaticMethod<Module, &Module::isForBuilding>},
        {"isForTech", luaStaticMethod<Module, &Module::isForTech>},
        {"isForHero", luaStaticMethod<Module, &Module::isForHero>},
        {"getPersonalBonusType", luaMethod<&Module::getPersonalBonusType>},
        {"getPersonalBonusUnitType", luaMethod<&Module::getPersonalBonusUnitType>},
        {"getPersonalBonusBuildingType", luaMethod<&Module::getPersonalBonusBuildingType>},
        {"isPersonalBonusForGroup", luaMethod<&Module::isPersonalBonusForGroup>},
    });
}

}  // namespace module_export
