#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the configured drone bonuses.
struct DroneBonusesHelper {};

ZEV_LUA_CLASS(DroneBonusesHelper, "DroneBonusesHelper");

namespace drone_bonuses_export {

// The script class DroneBonusesHelper.
void registerAll();

}  // namespace drone_bonuses_export
