#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the current player's unlock states.
struct UnlocksHelper {};

ZEV_LUA_CLASS(UnlocksHelper, "UnlocksHelper");

namespace unlocks_helper_export {

// The script class UnlocksHelper.
void registerAll();

}  // namespace unlocks_helper_export
