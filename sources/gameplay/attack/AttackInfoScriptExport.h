#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"

ZEV_LUA_CLASS(gameAPI::AttackInfo, "AttackInfo");

namespace attack_info_export {

// The script class AttackInfo over the loaded star base's attack record.
void exportAll();

}  // namespace attack_info_export
