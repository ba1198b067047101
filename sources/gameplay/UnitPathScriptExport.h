#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/UnitPath.h"

ZEV_LUA_CLASS(UnitPath, "Path");

// The scripts' path followers and grid questions.
namespace unit_path_export {

// Constants pathFinder, class Path, then the path finder's globals.
void exportAll();

}  // namespace unit_path_export
