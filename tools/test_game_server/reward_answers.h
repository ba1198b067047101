#pragma once

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// The reward-list request answers the sample event rewards, whatever event type it names.
void addRewardAnswers(support::GameServer& server);

}  // namespace test_game_server
