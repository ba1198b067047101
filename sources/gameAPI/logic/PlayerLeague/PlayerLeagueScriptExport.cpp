/*
 * Publishes PlayerLeague to the Lua scripts, which read the league, mark it seen and pass in new
 * values through update; raiseLeague and the progress getter are not offered to them.
 */
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeagueScriptExport.h"

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace player_league_export {

void exportClass() {
    using gameAPI::PlayerLeague;
    luaExportClass<PlayerLeague>({
        {"getLeagueId", luaMethod<&PlayerLeague::getLeagueId>},
        {"isPlayerSee", luaMethod<&PlayerLeague::isPlayerSee>},
        {"getLastLeagueId", luaMethod<&PlayerLeague::getLastLeagueId>},
        {"setPlayerSee", luaMethod<&PlayerLeague::setPlayerSee>},
        {"update", luaMethod<&PlayerLeague::update>},
    });
}

}  // namespace player_league_export
