#pragma once

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// A duel cycle for the sample player: "search" starts a duel against one opponent, the second "state" after it
// finds the duel finished and won, "clear" ends it and files it in the history. The duel tournament stands in
// its countdown, and its skip is accepted.
void addDuelAnswers(support::GameServer& server);

}  // namespace test_game_server
