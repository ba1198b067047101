#pragma once

#include <string>

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// The define service's answer: both base URLs on this server.
std::string defineAnswer(const std::string& baseUrl, const std::string& secureBaseUrl);

// The application start answer's data: the account id for a request that asks for one, else nothing to change.
std::string applicationStartAnswer(const support::RecordedRequest& request, const std::string& accountId);

}  // namespace test_game_server
