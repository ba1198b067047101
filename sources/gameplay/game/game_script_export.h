#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/protocol/protocol.h"

ZEV_LUA_CLASS(gameAPI::protocol::Action, "protocol_Action");

// The game session's script interface: the star-base requests, the game's frame step and shutdown, the
// user-action channel and the root's small queries.
namespace game {

// Adds the session's functions and the protocol_Action class; called by the game's one registration call.
void exportSessionScriptInterface();

}  // namespace game
