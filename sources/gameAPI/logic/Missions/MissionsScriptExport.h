#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/Missions/Missions.h"

// The stateless class that hands out the loaded star base's missions.
struct MissionsHelper {};

ZEV_LUA_CLASS(MissionsHelper, "MissionsHelper");
ZEV_LUA_CLASS(gameAPI::Missions, "Missions");

namespace missions_export {

// The script classes MissionsHelper and Missions.
void registerAll();

}  // namespace missions_export
