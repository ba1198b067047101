#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"

// The stateless class of the mini-boost purchases and readers.
struct MiniBoostsHelper {};

ZEV_LUA_CLASS(MiniBoostsHelper, "MiniBoostsHelper");
ZEV_LUA_CLASS(gameAPI::MiniBoosts, "MiniBoosts");

namespace mini_boosts_export {

// The script classes MiniBoostsHelper and MiniBoosts.
void registerAll();

}  // namespace mini_boosts_export
