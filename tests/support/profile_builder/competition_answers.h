#pragma once

// Answers of the recruiting, corporation-war and rating services with every required field set, and the test game
// server's fixture answer for each of their paths.

#include <cstdint>
#include <string>
#include <vector>

#include "sources/gameAPI/protocol/proto/corporation_war.pb.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"
#include "sources/gameAPI/protocol/proto/recruiting.pb.h"
#include "tests/support/game_server/game_server.h"

namespace support::competition_answers {

// A player's request: the player id, name "Vega", grade 110 (rank 10), 1234 war destruction, 56 assaults,
// price 300, country "DE".
game_logic::recruiting::RecruitingRequest recruitingRequest(const std::string& playerId);
// A board of `requests` requests ("P-0", "P-1", ...) and the country codes.
game_logic::recruiting::RecruitingBoard recruitingBoard(int requests, const std::vector<std::string>& countries);

// A war state of the status with `corporations` corporations ("C-0" .. with 3 + i members), `rewards` chests
// and the results of the last war.
game_logic::corporation_war::CorporationWarState warState(game_logic::corporation_war::CorporationWarStatus status,
                                                          int corporations, int rewards,
                                                          const std::vector<uint32_t>& lastResults);
// The property list of a war rating: "corporation_id" and "place".
std::string warRatingAnswer(const std::string& corporationId, int place);

// A ranking of `players` rows ("P-0" .. with rank i + 1, grade 10 * (i % 20 + 1)) in season "S1".
game_logic::ratings::PlayersRatingsResponse playersRating(int players);
game_logic::ratings::CorporationRatingResponse corporationsRating(int corporations);
// The profile of the player with a corporation, its logo, counters above 2^32 and league 4.
game_logic::ratings::PlayerProfileResponse playerProfile(const std::string& playerId);

// Fixture answers for every path of the three services.
void addAnswers(GameServer& server);

}  // namespace support::competition_answers
