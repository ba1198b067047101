/*
 * Hooks a handler onto the player-rewards path that never reads the request and builds the sample
 * body again for each call.
 */
#include "tools/test_game_server/reward_answers.h"

#include "tests/support/profile_builder/reward_answers.h"

namespace test_game_server {

void addRewardAnswers(support::GameServer& server) {
    server.setAnswerer(support::reward_answers::kPlayerRewardsPath, [](const support::RecordedRequest&) {
        return support::GameServer::success(support::reward_answers::sampleEventRewardsBody());
    });
}

}  // namespace test_game_server
