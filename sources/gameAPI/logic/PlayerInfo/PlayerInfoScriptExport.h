#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"

ZEV_LUA_CLASS(gameAPI::PlayerInfo, "PlayerInfo");

namespace player_info_export {

// The script class PlayerInfo.
void exportClass();

}  // namespace player_info_export
