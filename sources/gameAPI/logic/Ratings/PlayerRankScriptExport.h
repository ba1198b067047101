#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"

ZEV_LUA_CLASS(PlayerRank, "PlayerRank");
ZEV_LUA_CLASS(PlayerRating, "PlayerRating");

namespace player_rank_export {

// The script classes PlayerRank (the own player's record) and PlayerRating (another player's record).
void exportRankClass();
void exportRatingClass();

}  // namespace player_rank_export
