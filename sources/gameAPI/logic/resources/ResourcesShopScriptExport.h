#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the shop's store crystal packs and resource packs.
struct ResourcesShop {};

ZEV_LUA_CLASS(ResourcesShop, "ResourcesShop");

namespace resources_shop_export {

// The script class ResourcesShop.
void registerAll();

}  // namespace resources_shop_export
