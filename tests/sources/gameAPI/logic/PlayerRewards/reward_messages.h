/*
 * Builds protobuf reward messages in memory for tests to feed to the code that reads them. The
 * module builder starts from the plain item and the league builder from the plain reward, so a
 * change to either base helper reaches both kinds.
 */
#pragma once

// Reward messages for the reward tests: items, module items and whole rewards with their details.

#include <string>

#include "sources/gameAPI/protocol/proto/rewards.pb.h"

namespace reward_test {

namespace rewards = game_logic::rewards;

inline rewards::RewardItem item(rewards::RewardItemType type, uint32_t count,
                                rewards::RewardVisualizationType chest = rewards::NO_CHEST) {
    rewards::RewardItem item;
    item.set_item_type(type);
    item.set_prize_count(count);
    item.set_reward_visualization_type(chest);
    return item;
}

// A module item of the message tier (1 to 3).
inline rewards::RewardItem moduleItem(int32_t messageTier) {
    rewards::RewardItem module = item(rewards::MODULE, 1);
    auto* info = module.mutable_module();
    info->set_module_type(static_cast<game_logic::modules::ModuleType>(1));
    // The cast checks no range, so the caller has to keep to the tiers named above.
    info->set_tier_type(static_cast<game_logic::modules::TierType>(messageTier));
    info->set_level(2);
    return module;
}

inline rewards::PlayerReward reward(uint32_t id, rewards::RewardEventType type, bool claimed = false) {
    rewards::PlayerReward reward;
    reward.set_id(id);
    reward.set_event_type(type);
    reward.set_claimed(claimed);
    return reward;
}

inline rewards::PlayerReward leagueReward(uint32_t id, int32_t group, uint32_t league) {
    rewards::PlayerReward promotion = reward(id, rewards::LEAGUE_REWARD);
    auto* info = promotion.mutable_league_tournament_info();
    info->set_reward_group(group);
    info->set_league(league);
    info->set_place(3);
    // The group id follows the league, not the reward: two rewards of league 4 both get "group-4".
    info->set_group_id("group-" + std::to_string(league));
    return promotion;
}

}  // namespace reward_test
