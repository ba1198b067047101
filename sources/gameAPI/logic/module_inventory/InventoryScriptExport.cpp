/*
 * Makes the inventory callable from Lua. Scripts first get an Inventory from one of the two static
 * getters, which look it up through the profile's star base, and then call the methods in its
 * table. Some entries bind a member of Inventory directly; the others go through the small free
 * functions here, which adapt signedness or constness and leave the rules to the inventory.
 * Nothing is stored here, so each getter call looks the base up afresh.
 */
#include "sources/gameAPI/logic/module_inventory/InventoryScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBoxScriptExport.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

using gameAPI::Inventory;
using gameAPI::Module;

// Null while the profile has no star base. The inventory is a part of the base, returned by
// address, so the pointer is good only as long as that base.
Inventory* getBaseInventory() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getInventory() : nullptr;
}

// Goes through the base's attack info, whose answer is passed on as it is; without a base the
// result is null.
Inventory* getAttackerInventory() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->getAttackInfo().getAttackerInventory() : nullptr;
}

// The wrappers from here on take the inventory as first parameter, which luaMethod binds as the
// object of the script call. They use it without a null test, so it must be a real one. The cast
// changes the type only: a negative count would turn into a huge one, -1 into 4294967295.
uint32_t getNumFreeSlots(Inventory* inventory) { return static_cast<uint32_t>(inventory->getNumFreeSlots()); }
uint32_t getNumModules(Inventory* inventory) { return static_cast<uint32_t>(inventory->getNumModules()); }
// The index isn't checked here. One above 2147483647 turns negative in the cast, so the range test
// has to be the inventory's own, at both ends.
Module* getModule(Inventory* inventory, uint32_t index) { return inventory->getModule(static_cast<int32_t>(index)); }
uint32_t getNumLockedBoxes(Inventory* inventory) { return static_cast<uint32_t>(inventory->getNumLockedBoxes()); }
LockedBox* getLockedBox(Inventory* inventory, uint32_t index) {
    return inventory->getLockedBox(static_cast<int32_t>(index));
}
// Only the slot is converted; heroType stays signed and both go on unchecked to the inventory.
bool activateModuleToHero(Inventory* inventory, Module* module, int32_t heroType, uint32_t slot) {
    return inventory->activateModuleToHero(module, heroType, static_cast<int32_t>(slot));
}
Module* getModuleFromHero(Inventory* inventory, int32_t heroType, uint32_t slot) {
    return inventory->getModuleFromHero(heroType, static_cast<int32_t>(slot));
}
// The member takes a const Module*; the wrapper offers the plain pointer that the other bound
// methods, such as activateModule, take. The three checks after it do the same for their
// arguments.
bool canActivateModule(Inventory* inventory, Module* module) { return inventory->canActivateModule(module); }
bool canDeactivateModule(Inventory* inventory, Module* module) { return inventory->canDeactivateModule(module); }
bool canUpgradeModule(Inventory* inventory, Module* first, Module* second) {
    return inventory->canUpgradeModule(first, second);
}
bool canOpenLockedBox(Inventory* inventory, LockedBox* lockedBox) { return inventory->canOpenLockedBox(lockedBox); }
// Needs no inventory, as the level limit comes from configuration, so it is bound with
// luaStaticMethod.
uint32_t getInfo_getMaxModuleLevel(int32_t tier) {
    return static_cast<uint32_t>(Inventory::getInfo_getMaxModuleLevel(tier));
}

}  // namespace

namespace inventory_export {

// The strings are the names scripts call by, so changing one breaks its callers even though the
// C++ still builds.
void registerAll() {
    luaExportClass<ModulesInventoryHelper>({
        {"getBaseInventory", luaStaticMethod<ModulesInventoryHelper, &getBaseInventory>},
        {"getAttackerInventory", luaStaticMethod<ModulesInventoryHelper, &getAttackerInventory>},
    });
    // A plain &name binds a wrapper from above, &Inventory::name the member itself. Members that
    // load, clear or send arbitrary requests have no entry, so scripts reach the server only
    // through the specific operations listed.
    luaExportClass<Inventory>({
        {"getNumFreeSlots", luaMethod<&getNumFreeSlots>},
        {"getNumModules", luaMethod<&getNumModules>},
        {"getModule", luaMethod<&getModule>},
        {"getActiveModuleByType", luaMethod<&Inventory::getActiveModuleByType>},
        {"getFirstInactiveModuleByType", luaMethod<&Inventory::getFirstInactiveModuleByType>},
        {"getNumNewModules", luaMethod<&Inventory::getNumNewModules>},
        {"getModuleWithRequireUserAction", luaMethod<&Inventory::getModuleWithRequireUserAction>},
        {"getNumLockedBoxes", luaMethod<&getNumLockedBoxes>},
        {"getLockedBox", luaMethod<&getLockedBox>},
        {"removeModule", luaMethod<&Inventory::removeModule>},
        {"canActivateModule", luaMethod<&canActivateModule>},
        {"activateModule", luaMethod<&Inventory::activateModule>},
        {"canDeactivateModule", luaMethod<&canDeactivateModule>},
        {"deactivateModule", luaMethod<&Inventory::deactivateModule>},
        {"canUpgradeModule", luaMethod<&canUpgradeModule>},
        {"startUpgradeModule", luaMethod<&Inventory::startUpgradeModule>},
        {"setModulePlayerSeen", luaMethod<&Inventory::setModulePlayerSeen>},
        {"setModulePlayerSeenSetup", luaMethod<&Inventory::setModulePlayerSeenSetup>},
        {"removeLockedBox", luaMethod<&Inventory::removeLockedBox>},
        {"canOpenLockedBox", luaMethod<&canOpenLockedBox>},
        {"openLockedBox", luaMethod<&Inventory::openLockedBox>},
        {"getNumNewLockedBoxs", luaMethod<&Inventory::getNumNewLockedBoxs>},
        {"getLockedBoxWithRequireUserAction", luaMethod<&Inventory::getLockedBoxWithRequireUserAction>},
        {"setLockedBoxPlayerSeen", luaMethod<&Inventory::setLockedBoxPlayerSeen>},
        {"canBuyNewSlot", luaMethod<&Inventory::canBuyNewSlot>},
        {"buyNewSlot", luaMethod<&Inventory::buyNewSlot>},
        {"canBuySupplyPack", luaMethod<&Inventory::canBuySupplyPack>},
        {"buySupplyPack", luaMethod<&Inventory::buySupplyPack>},
        {"getModuleByUID", luaMethod<&Inventory::getModuleByUID>},
        {"getLockedBoxByUID", luaMethod<&Inventory::getLockedBoxByUID>},
        {"getInfo_getSlotPriceCrystalsCount", luaStaticMethod<Inventory, &Inventory::getInfo_getSlotPriceCrystalsCount>},
        {"getInfo_getLockedBoxKeyPriceCrystalsCount",
         luaStaticMethod<Inventory, &Inventory::getInfo_getLockedBoxKeyPriceCrystalsCount>},
        {"getInfo_getModulePackItemGuaranteeTier",
         luaStaticMethod<Inventory, &Inventory::getInfo_getModulePackItemGuaranteeTier>},
        {"getInfo_getMaxModuleLevel", luaStaticMethod<Inventory, &getInfo_getMaxModuleLevel>},
        {"requestCurrentModules", luaMethod<&Inventory::requestCurrentModules>},
        {"activateModuleToHero", luaMethod<&activateModuleToHero>},
        {"getModuleFromHero", luaMethod<&getModuleFromHero>},
    });
}

}  // namespace inventory_export
