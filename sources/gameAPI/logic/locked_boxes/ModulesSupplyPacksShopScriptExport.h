#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the supply-pack shop configuration.
struct ModulesSupplyPacksShop {};

ZEV_LUA_CLASS(ModulesSupplyPacksShop, "ModulesSupplyPacksShop");

namespace supply_packs_export {

// The script class ModulesSupplyPacksShop.
void registerAll();

}  // namespace supply_packs_export
