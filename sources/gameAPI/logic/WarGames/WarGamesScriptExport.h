#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"

ZEV_LUA_CLASS(gameAPI::WarGames, "WarGames");
ZEV_LUA_CLASS(gameAPI::WarGames::AttackInfo, "WarGames_AttackInfo");

namespace war_games_export {

// The script classes WarGames (the duel tournament) and WarGames_AttackInfo (one attack of its scoreboard).
void exportClass();
void exportAttackInfoClass();

}  // namespace war_games_export
