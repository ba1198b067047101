/*
 * Binds one C++ record to two script classes: PlayerRank, with the introduction flags, and
 * PlayerRating, without them and with some other method names. Both read and write the same
 * PlayerRank fields.
 */
#include "sources/gameAPI/logic/Ratings/PlayerRankScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

uint32_t getMedals(PlayerRank* r) { return static_cast<uint32_t>(r->currentMedals()); }

}  // namespace

namespace player_rank_export {

void exportRankClass() {
    luaExportClass<PlayerRank>({
        {"currentRank", luaMethod<&PlayerRank::currentRank>},
        {"currentMedals", luaMethod<&getMedals>},
        {"nextMedals", luaMethod<&getMedals>},
        {"isCurrentRankGold", luaMethod<&PlayerRank::isCurrentRankGold>},
        {"setGoldNick", luaMethod<&PlayerRank::setGoldNick>},
        {"setMedals", luaMethod<&PlayerRank::setMedals>},
        {"setRank", luaMethod<&PlayerRank::setRank>},
        {"isTutor", luaMethod<&PlayerRank::isTutor>},
        {"isTutorComplete", luaMethod<&PlayerRank::isTutorComplete>},
    });
}

// The methods are members of the base PlayerRank, so each row names PlayerRating as the class it
// is bound for. The same getter can have another name here: "isNickGold" reads isCurrentRankGold.
void exportRatingClass() {
    luaExportClass<PlayerRating>({
        {"getRank", luaMethod<&PlayerRank::currentRank, PlayerRating>},
        {"getMedals", luaMethod<&getMedals, PlayerRating>},
        {"isNickGold", luaMethod<&PlayerRank::isCurrentRankGold, PlayerRating>},
        {"setGoldNick", luaMethod<&PlayerRank::setGoldNick, PlayerRating>},
        {"setMedals", luaMethod<&PlayerRank::setMedals, PlayerRating>},
        {"setRank", luaMethod<&PlayerRank::setRank, PlayerRating>},
    });
}

}  // namespace player_rank_export
