#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/protocol/protocol.h"

ZEV_LUA_CLASS(gameAPI::protocol::Action, "protocol_Action");

// The game session's script interface.
namespace game {

// The class protocol_Action.
void exportActionClass();
// The table GameChatRooms and the session's functions: star-base requests, frame step, shutdown, profile save.
void exportSessionScriptInterface();
// The action channel's switches and the root's small queries.
void exportSessionExtras();

}  // namespace game
