#pragma once

// Meta-game answers of the test game server with every required field set: the player record and the
// answer of ".../set_name".

#include <string>

#include "sources/gameAPI/protocol/proto/player_info.pb.h"

namespace support::meta_answers {

// A player record with its required fields (name, experience, rank, trophies, tutorial flag) set.
game_logic::player_info::PlayerInfo playerInfo(const std::string& name);

// The data of a successful name answer: a property list whose "player_name" is the name.
std::string playerNameAnswer(const std::string& name);

}  // namespace support::meta_answers
