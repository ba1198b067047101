#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the unit balancing readers.
struct UnitsHelper {};

ZEV_LUA_CLASS(UnitsHelper, "UnitsHelper");

namespace units_helper_export {

// The script class UnitsHelper.
void registerAll();

}  // namespace units_helper_export
