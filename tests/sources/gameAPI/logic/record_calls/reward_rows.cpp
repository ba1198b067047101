// The reward records' calls: daily rewards, missions, quests and player rewards.

#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"

namespace record_calls_test {

std::vector<RecordRow> rewardRows() {
    const auto twoDays = [](builder::ProfileData& answer) {
        answer.add_daily_rewards()->set_available(true);
        answer.add_daily_rewards()->set_available(true);
        answer.set_daily_reward_index(0);
        answer.set_reset_rewards_time(2000000000u);
    };
    return {
        {"DailyRewards.cpp update", "onDailyRewardsTimeIsUp",
         [](RecordCallsTest&, StarBase* base) { base->getDailyRewards().update(2.0e9f); }, twoDays},
    };
}

}  // namespace record_calls_test
