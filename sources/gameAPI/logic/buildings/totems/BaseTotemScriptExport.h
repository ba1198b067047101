#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/buildings/totems/Totems.h"

ZEV_LUA_CLASS(gameAPI::BaseTotem, "BaseTotem");

// The static script class of the totems' configured level entries.
namespace base_totem_export {

void exportClass();

}  // namespace base_totem_export
