#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/shield/Shield.h"

ZEV_LUA_CLASS(gameAPI::Shield, "Shield");

namespace shield_export {

// The class-level shield kind readers.
void exportClass();

}  // namespace shield_export
