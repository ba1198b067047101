#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"

ZEV_LUA_CLASS(gameAPI::MatchLog, "MatchLog");

namespace match_log_export {

// The script class MatchLog: one battle's record, owned by its list, revenge or attack.
void exportClass();

}  // namespace match_log_export
