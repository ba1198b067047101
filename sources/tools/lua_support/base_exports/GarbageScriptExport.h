/*
 * Gives Garbage its Lua class name and declares its registration function.
 */
#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"

ZEV_LUA_CLASS(gameAPI::Garbage, "Garbage");

namespace garbage_export {

void exportClass();

}  // namespace garbage_export
