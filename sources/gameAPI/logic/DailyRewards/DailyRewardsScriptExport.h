#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"

// The stateless class that hands out the loaded star base's daily rewards.
struct DailyRewardsHelper {};

ZEV_LUA_CLASS(DailyRewardsHelper, "DailyRewardsHelper");
ZEV_LUA_CLASS(gameAPI::DailyRewards, "DailyRewards");

namespace daily_rewards_export {

// The script classes DailyRewardsHelper and DailyRewards.
void registerAll();

}  // namespace daily_rewards_export
