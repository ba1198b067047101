#pragma once

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/protocol/protocol.h"

ZEV_LUA_CLASS(gameAPI::protocol::Action, "protocol_Action");

// The game session's script interface: the star-base requests, the game's frame step and shutdown, the
// user-action channel and the root's small queries.
namespace game {

// Once per run, before the first script state is made; later calls do nothing.
void registerScriptExports();

}  // namespace game
