/*
 * Builds the messages of a duel and a duel tournament from a few arguments and fixed values.
 * Players and rows are made first, then handed to the state builders, which copy them in the given
 * order; duel states can go on into duelHistory, which returns serialised bytes where the others
 * return messages. Names and corporations are derived from the id, so one id gives the same player
 * throughout.
 */
#include "tests/support/profile_builder/duel_answers.h"

namespace support::duel_answers {

DuelPlayerStateInfo duelPlayer(const std::string& id, bool winner, uint32_t wins, uint32_t loses, uint32_t streak,
                               bool fake) {
    DuelPlayerStateInfo player;
    player.set_player_id(id);
    player.set_player_name(id + " name");
    player.set_corporation_id("corp-" + id);
    player.set_corporation_name("Corporation of " + id);
    player.set_country("CZ");
    player.set_destroy_percent(winner ? 80 : 30);
    player.set_value_7(0);
    player.set_is_winner(winner);
    player.set_opponent_wins(1);
    player.set_wins(wins);
    player.set_loses(loses);
    player.set_streak(streak);
    // The flag is set for a fake player only; otherwise the field stays absent instead of being
    // sent as false.
    if (fake) player.set_is_fake(true);
    return player;
}

DuelStateInfo duelState(int32_t protoStatus, const std::vector<DuelPlayerStateInfo>& players, uint32_t price) {
    DuelStateInfo state;
    // The number is cast without a check, so it has to be a value the enum defines.
    state.set_status(static_cast<game_logic::pvp_duel::DuelStatus>(protoStatus));
    for (const DuelPlayerStateInfo& player : players) *state.add_players() = player;
    auto* config = state.mutable_config();
    // Two requirements that differ in their unit type alone, 2 and 5, both at level 3.
    for (int32_t type : {2, 5}) {
        auto* unit = config->add_required_unit_levels();
        unit->set_group(static_cast<game_logic::units::UnitGroup>(1));
        unit->set_type(static_cast<game_logic::units::UnitType>(type));
        unit->set_level(3);
    }
    config->set_reward_crystals(20);
    config->set_reward_antimatter(5);
    config->mutable_reward_module()->set_is_module(false);
    config->set_price_crystals(price);
    config->set_wins_to_next_level(3);
    config->set_value_9(0);
    config->set_update_period_state(1);
    config->set_value_11(0);
    state.set_rank(2);
    state.set_finish_timestamp(1800000000);
    return state;
}

std::string duelHistory(const std::vector<DuelStateInfo>& duels) {
    game_logic::pvp_duel::DuelHistory history;
    for (const DuelStateInfo& duel : duels) *history.add_duels() = duel;
    return history.SerializeAsString();
}

TournamentPlayerScoreboardInfo scoreboardRow(const std::string& id, uint32_t bestPercent) {
    TournamentPlayerScoreboardInfo row;
    row.set_player_id(id);
    row.set_player_name(id + " name");
    row.set_corporation_name("Corporation of " + id);
    row.set_reward_type(game_logic::pvp_duel_tournament::TOURNAMENT_REWARD_1);
    row.mutable_best_attack()->set_destroy_percent(bestPercent);
    row.mutable_best_attack()->set_destroy_duration(90);
    row.mutable_best_attack()->set_match_id("best-" + id);
    // Half the best result, rounded down, so the last attack never beats the best one: 75 gives
    // 37, and 0 stays 0.
    row.mutable_last_attack()->set_destroy_percent(bestPercent / 2);
    row.mutable_last_attack()->set_match_id("last-" + id);
    return row;
}

// The id fills the state's own player fields and adds no scoreboard row; a test that wants the
// player listed passes that row itself. The rows are not counted against the maximum of 10.
TournamentPlayerStateInfo tournamentState(int32_t protoStatus, const std::string& selfId,
                                          const std::vector<TournamentPlayerScoreboardInfo>& rows) {
    TournamentPlayerStateInfo state;
    state.set_status(static_cast<game_logic::pvp_duel_tournament::TournamentStatus>(protoStatus));
    state.set_player_id(selfId);
    state.set_player_name(selfId + " name");
    state.set_corporation_name("Corporation of " + selfId);
    state.set_gold_nick(true);
    for (const TournamentPlayerScoreboardInfo& row : rows) *state.add_scoreboard() = row;
    state.set_finish_timestamp(1800003600);
    state.set_max_players(10);
    return state;
}

}  // namespace support::duel_answers
