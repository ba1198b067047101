#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/protocol/protocol.h"

ZEV_LUA_CLASS(gameAPI::protocol::Action, "protocol_Action");

namespace action_export {

// The class protocol_Action and the global function createProtocolAction, which hands scripts such a value to
// fill and send.
void registerAll();

}  // namespace action_export
