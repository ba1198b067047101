#pragma once

#include <string>

#include "tests/support/game_server/game_server.h"

namespace test_game_server {

// The sample own base for the "enter" paths: the profile builder's base with a corporate headquarters, a tower
// upgrade a second from done and a one-second user-action interval. Every load answers the same base.
gs_protocol::Response ownBaseAnswer(const support::RecordedRequest& request);
// Accepts a user-action batch and names each of its actions on standard output.
gs_protocol::Response applyActionsAnswer(const support::RecordedRequest& request);
// Accepts a key/value of the own base ("profileServer", "profileServerMD5") and names its key on standard output.
gs_protocol::Response setKeyValueAnswer(const support::RecordedRequest& request);
// The four module-inventory requests ("player_modules", "upgrade_modules", "unlock_locked_box",
// "buy_supply_pack_v2"): the sample base's inventory, as the game server answers each of them.
gs_protocol::Response playerModulesAnswer(const support::RecordedRequest& request);
// Accepts the player's new name ("name") and answers it back.
gs_protocol::Response setNameAnswer(const support::RecordedRequest& request);
// A fresh set of daily missions and a new daily-reward cycle, timed from now.
gs_protocol::Response missionsAnswer(const support::RecordedRequest& request);
gs_protocol::Response dailyRewardsAnswer(const support::RecordedRequest& request);
// One line per action of the batch: "apply_actions #<index> <name> (<arg>=<value>, ...)".
std::string describeBatch(const support::RecordedRequest& request);

}  // namespace test_game_server
