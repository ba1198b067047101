#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"

ZEV_LUA_CLASS(gameAPI::DuelState, "DuelState");
ZEV_LUA_CLASS(gameAPI::DuelInfo, "DuelInfo");

namespace duel_export {

// The script classes DuelState (one duel) and DuelInfo (a player's duel record and its requests).
void exportStateClass();
void exportInfoClass();

}  // namespace duel_export
