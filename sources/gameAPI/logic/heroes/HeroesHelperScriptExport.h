#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the hero balancing readers.
struct HeroesHelper {};

ZEV_LUA_CLASS(HeroesHelper, "HeroesHelper");

namespace heroes_helper_export {

// The script class HeroesHelper.
void registerAll();

}  // namespace heroes_helper_export
