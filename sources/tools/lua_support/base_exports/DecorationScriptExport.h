/*
 * Gives Decoration its Lua class name and declares the function that registers it.
 */
#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"

ZEV_LUA_CLASS(gameAPI::Decoration, "Decoration");

namespace decoration_export {

void exportClass();

}  // namespace decoration_export
