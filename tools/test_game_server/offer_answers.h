#pragma once

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// Sample answers of the news service (a private message and a message of the day) and of the special offers
// (a monetizer offer; the other kinds have none), with the purchase and view paths answered empty.
void addOfferAnswers(support::GameServer& server);

}  // namespace test_game_server
