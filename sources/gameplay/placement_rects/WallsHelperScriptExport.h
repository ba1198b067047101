#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameplay/placement_rects/WallsHelper.h"

ZEV_LUA_CLASS(WallsHelper, "WallsHelper");
// The one walls helper lives for the whole run.
ZEV_LUA_LASTING_CLASS(WallsHelper);

namespace walls_helper_export {

// The class WallsHelper: getInstance, addWall, setPosition, clearAll.
void exportClass();

}  // namespace walls_helper_export
