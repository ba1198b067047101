#pragma once

// Meta-game answers of the test game server with every required field set: the player record and the
// answer of ".../set_name".

#include <string>

#include "sources/gameAPI/protocol/proto/daily_rewards.pb.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "sources/gameAPI/protocol/proto/player_info.pb.h"

namespace support::meta_answers {

// A player record with its required fields (name, experience, rank, trophies, tutorial flag) set.
game_logic::player_info::PlayerInfo playerInfo(const std::string& name);

// Fresh daily missions: a simple titan-collecting one, a middle duel one and a waiting hard entry whose next
// mission comes a day after the server time.
game_logic::missions::Missions missionsAnswer(uint32_t serverTime);

// A new seven-day reward cycle starting at its first day, which ends a day after the server time: resources,
// a unit reward, a module, a mini boost, a free production completion and, on the third day, a building
// condition.
game_logic::daily_rewards::DailyRewards dailyRewardsAnswer(uint32_t serverTime);

// The data of a successful name answer: a property list whose "player_name" is the name.
std::string playerNameAnswer(const std::string& name);

}  // namespace support::meta_answers
