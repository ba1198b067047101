#pragma once

// Answers of the duel and duel-tournament services with every required field set.

#include <string>
#include <vector>

#include "sources/gameAPI/protocol/proto/pvp_duel.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_duel_tournament.pb.h"

namespace support::duel_answers {

using game_logic::pvp_duel::DuelPlayerStateInfo;
using game_logic::pvp_duel::DuelStateInfo;
using game_logic::pvp_duel_tournament::TournamentPlayerScoreboardInfo;
using game_logic::pvp_duel_tournament::TournamentPlayerStateInfo;

// A participant with its counters; the name is "<id> name".
DuelPlayerStateInfo duelPlayer(const std::string& id, bool winner, uint32_t wins = 0, uint32_t loses = 0,
                               uint32_t streak = 0, bool fake = false);

// A duel of the protocol status (1 none, 4 started, 5 finished) at the crystal price, with two required units.
DuelStateInfo duelState(int32_t protoStatus, const std::vector<DuelPlayerStateInfo>& players, uint32_t price = 0);

// A history of the duels.
std::string duelHistory(const std::vector<DuelStateInfo>& duels);

// A scoreboard row of the player.
TournamentPlayerScoreboardInfo scoreboardRow(const std::string& id, uint32_t bestPercent = 0);

// The tournament state of the protocol status (1 inactive .. 6 finished) for the player with the rows.
TournamentPlayerStateInfo tournamentState(int32_t protoStatus, const std::string& selfId,
                                          const std::vector<TournamentPlayerScoreboardInfo>& rows = {});

}  // namespace support::duel_answers
