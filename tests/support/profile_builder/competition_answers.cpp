/*
 * Builds protobuf messages for the recruiting, corporation-war and rating services from fixed
 * values and row indexes, so the same arguments give the same answer. The builders share no state
 * and can be called in any order; the list builders number their rows from 0. addAnswers ties them
 * together: it serialises the messages, wraps them as successful answers and registers them on a
 * GameServer by path. Most paths get one answer fixed at registration, while war_rating and
 * player_profile build theirs from the arguments of the request.
 */
#include "tests/support/profile_builder/competition_answers.h"

namespace support::competition_answers {

namespace war = game_logic::corporation_war;
namespace ratings = game_logic::ratings;

game_logic::recruiting::RecruitingRequest recruitingRequest(const std::string& playerId) {
    game_logic::recruiting::RecruitingRequest request;
    request.set_status(game_logic::recruiting::Active);
    request.set_player_id(playerId);
    request.set_player_name("Vega");
    request.set_player_grade(ratings::grCaptain);
    request.set_war_destruction(1234);
    request.set_assaults(56);
    request.set_price(300);
    request.set_country("DE");
    return request;
}

game_logic::recruiting::RecruitingBoard recruitingBoard(int requests, const std::vector<std::string>& countries) {
    game_logic::recruiting::RecruitingBoard board;
    for (int i = 0; i < requests; ++i) *board.add_requests() = recruitingRequest("P-" + std::to_string(i));
    for (const std::string& code : countries) board.add_countries(code);
    return board;
}

war::CorporationWarState warState(war::CorporationWarStatus status, int corporations, int rewards,
                                  const std::vector<uint32_t>& lastResults) {
    war::CorporationWarState state;
    state.set_status(status);
    state.set_finish_time(5000);
    for (int i = 0; i < corporations; ++i) {
        war::Corporation* corporation = state.add_corporations();
        // Damage grows with the index, 100, 200, 300 and so on, so the corporations come in
        // ascending order of damage and the last one leads.
        corporation->set_total_damage(100 * static_cast<uint32_t>(i + 1));
        corporation->set_corporation_name("Corp " + std::to_string(i));
        game_logic::common::CorporationLogo* logo = corporation->mutable_logo();
        logo->set_bg(static_cast<uint32_t>(i));
        logo->set_fg(7);
        logo->set_shape(2);
        logo->set_bg_color("#102030");
        logo->set_fg_color("#ffffff");
        logo->set_shape_color("#ff0000");
        corporation->set_corporation_id("C-" + std::to_string(i));
        corporation->set_members_count(static_cast<uint32_t>(3 + i));
    }
    for (int i = 0; i < rewards; ++i) {
        war::CorporationWarReward* reward = state.add_rewards();
        // Chest types cycle through the values 1 to 3 while the count keeps growing: the fourth
        // reward (i = 3) has type 1 again, with 4 chests.
        reward->set_chest_type(static_cast<game_logic::rewards::RewardVisualizationType>(1 + i % 3));
        reward->set_chest_count(i + 1);
    }
    for (const uint32_t result : lastResults) state.add_last_war_results(result);
    return state;
}

// The id is inserted as it stands, so it must hold no character that XML reserves; ids such as
// "C-7" meet this.
std::string warRatingAnswer(const std::string& corporationId, int place) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>corporation_id</key><string>" +
           corporationId + "</string><key>place</key><integer>" + std::to_string(place) +
           "</integer></dict></plist>";
}

namespace {

void setSeason(ratings::SeasonInfo* season) {
    season->set_name("S1");
    season->set_start_timestamp(1000);
    season->set_end_timestamp(2000);
}

// The month is half the overall count, rounded down, while week and day are the same for every
// counter: an overall of 12 gives 6, 70 and 3.
void setCounter(ratings::Counter* counter, uint64_t overall) {
    counter->set_overall(overall);
    counter->set_month(overall / 2);
    counter->set_week(70);
    counter->set_day(3);
}

}  // namespace

ratings::PlayersRatingsResponse playersRating(int players) {
    ratings::PlayersRatingsResponse answer;
    answer.set_season_state(ratings::InProgress);
    setSeason(answer.mutable_season_info());
    for (int i = 0; i < players; ++i) {
        ratings::PlayerRatingsInfo* row = answer.add_players();
        row->set_player_id("P-" + std::to_string(i));
        row->set_player_name("Player " + std::to_string(i));
        row->set_player_country_code("DE");
        row->set_rank(static_cast<uint32_t>(i + 1));
        // Grades step by ten from 10 to 200 and start over after twenty rows: i = 19 gives 200, i
        // = 20 gives 10. The 50 rows of the global ranking therefore reach each of the twenty
        // values.
        row->mutable_rating_info()->set_grade(static_cast<ratings::Grade>(10 * (i % 20 + 1)));
        row->mutable_rating_info()->set_medals(static_cast<uint32_t>(i));
        row->mutable_rating_info()->set_is_gold(i % 2 == 0);
        // Id and name use the same remainder, so they stay matched: rows 0, 7 and 14 all belong to
        // "C-0", named "Corp 0".
        row->set_corporation_id("C-" + std::to_string(i % 7));
        row->set_corporation_name("Corp " + std::to_string(i % 7));
    }
    return answer;
}

ratings::CorporationRatingResponse corporationsRating(int corporations) {
    ratings::CorporationRatingResponse answer;
    answer.set_season_state(ratings::InProgress);
    setSeason(answer.mutable_season_info());
    for (int i = 0; i < corporations; ++i) {
        ratings::CorporationRatingInfo* row = answer.add_corporations();
        row->set_corporation_id("C-" + std::to_string(i));
        row->set_corporation_name("Corp " + std::to_string(i));
        row->set_medals(static_cast<uint32_t>(10 * i));
        row->mutable_logo()->set_bg(1);
        row->mutable_logo()->set_bg_color("#102030");
        row->set_war_wins(static_cast<uint32_t>(i));
        row->set_war_wins_streak(1);
        row->set_level(3);
        row->set_country_code("FR");
    }
    return answer;
}

ratings::PlayerProfileResponse playerProfile(const std::string& playerId) {
    ratings::PlayerProfileResponse answer;
    answer.set_player_id(playerId);
    answer.set_player_name("Vega");
    answer.set_player_country_code("DE");
    answer.set_rank(12);
    answer.mutable_rating_info()->set_grade(ratings::grMajor);
    answer.mutable_rating_info()->set_medals(40);
    answer.mutable_rating_info()->set_is_gold(true);
    answer.set_corporation_id("C-7");
    answer.set_corporation_name("Orion");
    answer.set_corporation_role("officer");
    answer.mutable_corporation_logo()->set_shape(5);
    answer.mutable_corporation_logo()->set_shape_color("#00ff00");
    answer.set_global_rank(321);
    answer.set_global_changes(-4);
    answer.set_country_rank(12);
    answer.set_country_rank_changes(2);
    // 6000000000 does not fit in 32 bits: a reader that cut it down would get 1705032704. The
    // month value of 3000000000 fits unsigned but not signed 32 bits.
    setCounter(answer.mutable_performance()->mutable_duels(), 6000000000ull);
    setCounter(answer.mutable_performance()->mutable_energy_looted(), 12);
    answer.set_season_state(ratings::InProgress);
    setSeason(answer.mutable_season_info());
    answer.set_player_league(4);
    return answer;
}

void addAnswers(GameServer& server) {
    const auto request = GameServer::success(recruitingRequest("P-LOCAL").SerializeAsString());
    // The message is serialised once and the same answer serves the three paths, so each reports
    // the same active request of "P-LOCAL".
    for (const char* path : {"request/state", "request/accept", "board/purchase"})
        server.setAnswer(std::string("proto_gs_api/recruiting/") + path, request);
    server.setAnswer("proto_gs_api/recruiting/board/state",
                     GameServer::success(recruitingBoard(12, {"DE", "FR", "US"}).SerializeAsString()));
    server.setAnswer("proto_gs_api/corporation_war_v2/start_war", GameServer::success(""));
    server.setAnswer("proto_gs_api/corporation_war_v2/war_state",
                     GameServer::success(warState(war::WAR, 4, 3, {1, 2, 3}).SerializeAsString()));
    // Computed for each request, so that the answer names the corporation that was asked for; the
    // place is 2 for any of them.
    server.setAnswerer("proto_gs_api/corporation_war_v2/war_rating", [](const RecordedRequest& sent) {
        return GameServer::success(warRatingAnswer(sent.arg("corporation_id").value_or(""), 2));
    });
    // The profile takes the id from the request and falls back to "P-LOCAL", the player of the
    // recruiting answers above, when the argument is absent.
    server.setAnswerer("proto_gs_api/ratings_v2/player_profile", [](const RecordedRequest& sent) {
        return GameServer::success(playerProfile(sent.arg("player_id").value_or("P-LOCAL")).SerializeAsString());
    });
    // Both player rankings come from the same builder, so the 20 country rows equal the first 20
    // global rows.
    server.setAnswer("proto_gs_api/ratings_v2/global_ratings", GameServer::success(playersRating(50).SerializeAsString()));
    server.setAnswer("proto_gs_api/ratings_v2/country_ratings", GameServer::success(playersRating(20).SerializeAsString()));
    server.setAnswer("proto_gs_api/ratings_v2/corporations_ratings",
                     GameServer::success(corporationsRating(20).SerializeAsString()));
}

}  // namespace support::competition_answers
