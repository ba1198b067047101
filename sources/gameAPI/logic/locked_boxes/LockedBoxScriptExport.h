#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"

ZEV_LUA_CLASS(LockedBox, "LockedBox");

namespace locked_box_export {

// The script class LockedBox: one box of an inventory or of a reward.
void registerAll();

}  // namespace locked_box_export
