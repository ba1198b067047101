#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"

// The stateless class that hands out the loaded star base's inventories.
struct ModulesInventoryHelper {};

ZEV_LUA_CLASS(ModulesInventoryHelper, "ModulesInventoryHelper");
ZEV_LUA_CLASS(gameAPI::Inventory, "Inventory");

namespace inventory_export {

// The script classes ModulesInventoryHelper and Inventory.
void registerAll();

}  // namespace inventory_export
