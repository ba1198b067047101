#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

namespace match_logs_helper_export {

// The class table MatchLogsHelper has no objects; its functions act on the loaded star base's list.
struct MatchLogsHelper {};

void exportClass();

}  // namespace match_logs_helper_export

ZEV_LUA_CLASS(match_logs_helper_export::MatchLogsHelper, "MatchLogsHelper");
