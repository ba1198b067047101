/*
 * Builds the player record, the daily missions, the daily rewards and the name answer. The first
 * three are returned as protobuf messages, while the name answer is a finished property list.
 * Times are counted from the server time passed in, so a test with a fixed clock gets the same
 * answer on each run.
 */
#include "tests/support/profile_builder/meta_answers.h"

namespace support::meta_answers {

namespace {

// Each input character is looked at once and the output is not scanned again, so the ampersands of
// the inserted entities are not escaped a second time.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace

game_logic::player_info::PlayerInfo playerInfo(const std::string& name) {
    game_logic::player_info::PlayerInfo info;
    info.set_player_name(name);
    info.set_exp(0);
    info.set_rank(1);
    info.set_trophies(0);
    info.set_is_tutorial(false);
    return info;
}

game_logic::missions::Missions missionsAnswer(uint32_t serverTime) {
    using namespace game_logic::missions;
    Missions answer;
    auto add = [&answer](MissionLevelType level, MissionType type, uint32_t required, uint32_t reward) {
        MissionLevel* entry = answer.add_mission_levels();
        entry->set_level(level);
        entry->set_reward(reward);
        entry->set_is_new(true);
        entry->mutable_mission()->set_mission_type(type);
        entry->mutable_mission()->set_counter(0);
        entry->mutable_mission()->set_required_count(required);
    };
    add(mlSimple, dmCollectTitan, 5000, 5);
    add(mlMiddle, dmDuelParticipate, 3, 15);
    // This entry gets no mission and no reward, just its level and the time of the next mission,
    // 86400 seconds (one day) on.
    MissionLevel* waiting = answer.add_mission_levels();
    waiting->set_level(mlHard);
    waiting->set_next_mission_time(serverTime + 86400);
    return answer;
}

game_logic::daily_rewards::DailyRewards dailyRewardsAnswer(uint32_t serverTime) {
    using namespace game_logic::daily_rewards;
    DailyRewards answer;
    answer.set_reset_rewards_time(serverTime + 86400);
    answer.set_current_day(0);
    for (uint32_t i = 0; i < 7; ++i) {
        DailyReward* day = answer.add_days();
        // The first day alone is marked available. Crystals rise from 5 to 35 over the week, and
        // the resource alternates, starting with titan.
        day->set_available(i == 0);
        day->set_crystals(5 * (i + 1));
        auto* resources = day->add_resources_rewards();
        resources->set_resources_type(i % 2 == 0 ? game_logic::resources::TITAN : game_logic::resources::ENERGY);
        resources->set_percent(10);
    }
    // Indexes count from 0, so 1 is the second day. The days must exist before this point, and
    // each extra comes on top of the crystals and resources set in the loop.
    auto* units = answer.mutable_days(1)->add_units_rewards();
    units->set_units_type(game_logic::units::UnitType(1));
    units->set_count(10);
    answer.mutable_days(2)->add_build_rewards()->set_build_type(game_logic::builds::BuildType(13));
    answer.mutable_days(3)->add_module_rewards()->set_tier_type(game_logic::modules::TierType(1));
    answer.mutable_days(4)->set_mini_boost_type(5);
    answer.mutable_days(5)->set_unit_production_accelerate(1);
    answer.mutable_days(6)->set_antimatter(10);
    answer.mutable_days(6)->mutable_advisor_reward()->set_crystals(20);
    return answer;
}

std::string playerNameAnswer(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>player_name</key><string>" +
           xmlEscaped(name) + "</string></dict></plist>";
}

}  // namespace support::meta_answers
