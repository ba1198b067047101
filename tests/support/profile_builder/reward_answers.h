#pragma once

// Answers of the reward-list request for the test game server: sample event rewards with their details.

#include <string>

#include "sources/gameAPI/protocol/proto/rewards.pb.h"

namespace support::reward_answers {

constexpr const char* kPlayerRewardsPath = "proto_gs_api/star_base/rewards/player_rewards";

// Event rewards of every detail kind the client reads: a league reward (league 0, promoting group), a war
// reward, a tournament reward already claimed and a rating-season reward; ids 101 to 104.
game_logic::rewards::PlayerRewards sampleEventRewards();
std::string sampleEventRewardsBody();

}  // namespace support::reward_answers
