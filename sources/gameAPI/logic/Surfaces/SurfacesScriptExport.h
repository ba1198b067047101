#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/Surfaces/Surfaces.h"

ZEV_LUA_CLASS(gameAPI::Surfaces, "Surfaces");

namespace surfaces_export {

// The class "Surfaces" and its constants.
void registerAll();

}  // namespace surfaces_export
