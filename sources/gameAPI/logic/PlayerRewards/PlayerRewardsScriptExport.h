#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

namespace player_rewards_export {

// The class table PlayerRewardsHelper has no objects; its functions act on the loaded star base's reward lists.
struct PlayerRewardsHelper {};

void exportClass();
// The constant tables PlayerRewardItem, PlayerReward and PlayerRewards, with the message's numbers.
void exportConstants();

}  // namespace player_rewards_export

ZEV_LUA_CLASS(player_rewards_export::PlayerRewardsHelper, "PlayerRewardsHelper");
