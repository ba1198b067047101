#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

// The stateless class of the technology balancing readers.
struct TechsHelper {};

ZEV_LUA_CLASS(TechsHelper, "TechsHelper");

namespace techs_helper_export {

// The script class TechsHelper.
void registerAll();

}  // namespace techs_helper_export
