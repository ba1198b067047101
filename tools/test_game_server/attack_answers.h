#pragma once

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// The base to attack for "attack/search" and "attack/preview": a small fixture base (headquarters, storages, a
// mine, walls and four towers) with an army of marines and one hero to land, the battle timer on.
gs_protocol::Response attackBaseAnswer(const support::RecordedRequest& request);
// The attack's start ("attack/enter"), its end ("attack/finish") and its user actions ("attack/apply_actions",
// the battle log among them), each named on standard output and accepted.
void addAttackAnswers(support::GameServer& server);

}  // namespace test_game_server
