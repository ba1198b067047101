#pragma once

#include <string>

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// Where the local chat server listens and the account the player logs in with there.
struct ChatAccount {
    int port = 0;
    std::string user;
    std::string password;
};

// The chat credentials for the account on the chat server at 127.0.0.1 (domain "localhost", rooms on
// "conference.localhost", the global room "global") and an empty history for every room.
void addChatAnswers(support::GameServer& server, const ChatAccount& account);

}  // namespace test_game_server
