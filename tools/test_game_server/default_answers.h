#pragma once

#include <string>

namespace test_game_server {

// The define service's answer: both base URLs on this server.
std::string defineAnswer(const std::string& baseUrl, const std::string& secureBaseUrl);

// The application start answer: the account id handed to a client that asks for one.
std::string applicationStartAnswer(const std::string& accountId);

}  // namespace test_game_server
