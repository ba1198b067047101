#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"

ZEV_LUA_CLASS(gameAPI::StarBase, "StarBase");
ZEV_LUA_CLASS(gameAPI::heroes::Hero, "Hero");

// The loaded base and its hero records.
namespace star_base_export {

// StarBase, then Hero.
void exportClasses();

}  // namespace star_base_export
