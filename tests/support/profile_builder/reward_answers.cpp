/*
 * Builds one fixed protobuf answer with four event rewards of different kinds, and its serialised
 * bytes. Each reward is first appended to the answer and then filled in place through the returned
 * pointer, with its items and the one detail message that suits its event type. Nothing depends on
 * input or the clock, so repeated calls give equal content that tests can compare with literal
 * values.
 */
#include "tests/support/profile_builder/reward_answers.h"

namespace support::reward_answers {

namespace rewards = game_logic::rewards;

namespace {

// The answer owns the reward, and the pointer stays good while more rewards are added. The id also
// shifts the timestamp: 101 gives 1700000101, so higher ids look newer.
rewards::PlayerReward* addReward(rewards::PlayerRewards& answer, uint32_t id, rewards::RewardEventType type) {
    rewards::PlayerReward* reward = answer.add_rewards();
    reward->set_id(id);
    reward->set_event_type(type);
    reward->set_add_timestamp(1700000000 + id);
    return reward;
}

void addItem(rewards::PlayerReward* reward, rewards::RewardItemType type, uint32_t count,
             rewards::RewardVisualizationType chest) {
    rewards::RewardItem* item = reward->add_items();
    item->set_item_type(type);
    item->set_prize_count(count);
    item->set_reward_visualization_type(chest);
}

}  // namespace

rewards::PlayerRewards sampleEventRewards() {
    rewards::PlayerRewards answer;
    rewards::PlayerReward* league = addReward(answer, 101, rewards::LEAGUE_REWARD);
    addItem(league, rewards::CRYSTALS, 50, rewards::GOLD_CHEST);
    addItem(league, rewards::TITAN, 10, rewards::GOLD_CHEST);
    auto* leagueInfo = league->mutable_league_tournament_info();
    leagueInfo->set_reward_group(1);
    leagueInfo->set_place(2);
    leagueInfo->set_league(0);
    leagueInfo->set_group_id("league-group-7");

    rewards::PlayerReward* war = addReward(answer, 102, rewards::WAR_REWARD);
    addItem(war, rewards::ANTIMATTER, 200, rewards::SILVER_CHEST);
    auto* warInfo = war->mutable_war_info();
    warInfo->set_reward_group(2);
    warInfo->set_place(5);
    warInfo->set_war_id(77);
    warInfo->set_corporation_id("corp-local");

    rewards::PlayerReward* tournament = addReward(answer, 103, rewards::TOURNAMENT_REWARD);
    // The other three rewards leave this flag unset, so one answer covers both states.
    tournament->set_claimed(true);
    addItem(tournament, rewards::ENERGY, 20, rewards::BRONZE_CHEST);
    auto* tournamentInfo = tournament->mutable_tournament_reward_info();
    tournamentInfo->set_reward_group(3);
    tournamentInfo->set_place(11);
    tournamentInfo->set_criteria_value(4000);
    tournamentInfo->set_group_id("tournament-group-3");
    tournamentInfo->set_tournament_id(9);

    rewards::PlayerReward* season = addReward(answer, 104, rewards::RATINGS_SEASON);
    addItem(season, rewards::REINFORCEMENT, 5, rewards::NO_CHEST);
    auto* seasonInfo = season->mutable_ratings_season_info();
    seasonInfo->set_medals(320);
    seasonInfo->set_grade(game_logic::ratings::grCaptain);
    seasonInfo->set_year(2026);
    seasonInfo->set_month(11);
    return answer;
}

// The result is binary and may contain zero bytes, so pass it on with its size, not as a C string.
std::string sampleEventRewardsBody() { return sampleEventRewards().SerializeAsString(); }

}  // namespace support::reward_answers
