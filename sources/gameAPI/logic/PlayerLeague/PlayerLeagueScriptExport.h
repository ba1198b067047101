#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"

ZEV_LUA_CLASS(gameAPI::PlayerLeague, "PlayerLeague");

namespace player_league_export {

// The script class PlayerLeague.
void exportClass();

}  // namespace player_league_export
