/*
 * Turns rating messages into plain records and writes those records into dictionaries for the
 * scripts. A load copies the message's fields, with texts cut to fit, and a save writes them under
 * fixed keys, with nested parts as dictionaries of their own. Nested parts are loaded just when
 * the message has them, so loadRows and PlayerProfile::load start from empty records to keep old
 * values out. A table's season is the exception.
 */
#include "sources/gameAPI/logic/Ratings/RatingRecords.h"

#include <cinttypes>
#include <cstdio>

#include "sources/gameAPI/protocol/proto/ratings.pb.h"

namespace ratings {
namespace {

template <class Table, class Answer, class List>
void loadRows(Table& table, const Answer& answer, const List& list) {
    table.seasonState = static_cast<int32_t>(answer.season_state());
    if (answer.has_season_info()) table.season.load(answer.season_info());
    // clear() before resize() makes every row a fresh one. With resize() alone, a row whose
    // message lacks its rating info or logo would show that of the row which stood there before.
    table.rows.clear();
    table.rows.resize(static_cast<size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) table.rows[static_cast<size_t>(i)].load(list.Get(i));
}

}  // namespace

void SeasonInfo::load(const game_logic::ratings::SeasonInfo& info) {
    copyText(name, info.name(), "name.CAPACITY >= info->name().size()");
    startTimestamp = info.start_timestamp();
    endTimestamp = info.end_timestamp();
}

void SeasonInfo::save(plist::Elem dict) const {
    dict.addString("name", name.c_str());
    dict.addInt("startTimestamp", static_cast<int32_t>(startTimestamp));
    dict.addInt("endTimestamp", static_cast<int32_t>(endTimestamp));
}

// A null assertion text turns off the report, not the cut: a colour longer than 15 bytes is
// shortened whether checked is set or not.
void CorporationLogo::load(const game_logic::common::CorporationLogo& info, bool checked) {
    copyText(backgroundColor, info.bg_color(), checked ? "backgroundColor.CAPACITY >= info->bg_color().size()" : nullptr);
    copyText(foregroundColor, info.fg_color(), checked ? "foregroundColor.CAPACITY >= info->fg_color().size()" : nullptr);
    copyText(shapeColor, info.shape_color(), checked ? "shapeColor.CAPACITY >= info->shape_color().size()" : nullptr);
    background = info.bg();
    foreground = info.fg();
    shape = info.shape();
}

void CorporationLogo::save(plist::Elem dict) const {
    dict.addInt("background", static_cast<int32_t>(background));
    dict.addInt("foreground", static_cast<int32_t>(foreground));
    dict.addInt("shape", static_cast<int32_t>(shape));
    dict.addString("backgroundColor", backgroundColor.c_str());
    dict.addString("foregroundColor", foregroundColor.c_str());
    dict.addString("shapeColor", shapeColor.c_str());
}

void PlayerRatingsInfo::load(const game_logic::ratings::PlayerRatingsInfo& info) {
    copyText(playerID, info.player_id(), "playerID.CAPACITY >= info->player_id().size()");
    copyText(playerName, info.player_name(), "playerName.CAPACITY >= info->player_name().size()");
    copyText(countryCode, info.player_country_code(), "countryCode.CAPACITY >= info->player_country_code().size()");
    copyText(corporationID, info.corporation_id(), "corporationID.CAPACITY >= info->corporation_id().size()");
    copyText(corporationName, info.corporation_name(), "corporationName.CAPACITY >= info->corporation_name().size()");
    rank = static_cast<int32_t>(info.rank());
    // loadRating takes the rank, gold name and medals alone, so another player's row changes
    // neither introduction flags nor the chat's gold name. Without rating info the old values
    // stay, which in a fresh row are the defaults.
    if (info.has_rating_info()) ratingInfo.loadRating(info.rating_info());
}

void PlayerRatingsInfo::save(plist::Elem dict) const {
    dict.addString("playerID", playerID.c_str());
    dict.addString("playerName", playerName.c_str());
    dict.addString("countryCode", countryCode.c_str());
    dict.addInt("rank", rank);
    // The military rank goes into this nested dictionary as "currentRank", apart from the
    // message's own rank, which stands one level up as "rank".
    ratingInfo.save(dict.addDict("ratingInfo"));
    dict.addString("corporationID", corporationID.c_str());
    dict.addString("corporationName", corporationName.c_str());
}

void CorporationRatingInfo::load(const game_logic::ratings::CorporationRatingInfo& info) {
    copyText(corporationID, info.corporation_id(), "corporationID.CAPACITY >= info->corporation_id().size()");
    copyText(corporationName, info.corporation_name(), "corporationName.CAPACITY >= info->corporation_name().size()");
    // No assertion text is passed, so a code longer than three bytes is cut without a report.
    copyText(countryCode, info.country_code());
    medals = info.medals();
    if (info.has_logo()) logo.load(info.logo(), true);
    warWins = info.war_wins();
    warWinsStreak = info.war_wins_streak();
    level = info.level();
}

void CorporationRatingInfo::save(plist::Elem dict) const {
    dict.addString("corporationID", corporationID.c_str());
    dict.addString("corporationName", corporationName.c_str());
    dict.addString("countryCode", countryCode.c_str());
    dict.addInt("medals", static_cast<int32_t>(medals));
    // Written even when the message had no logo; a fresh row then gives zeros and empty colours,
    // and the "logo" key can be relied on.
    logo.save(dict.addDict("logo"));
    dict.addInt("warWins", static_cast<int32_t>(warWins));
    dict.addInt("warWinsStreak", static_cast<int32_t>(warWinsStreak));
    dict.addInt("level", static_cast<int32_t>(level));
}

void PerformanceCounter::load(const game_logic::ratings::Counter& counter) {
    overall = counter.overall();
    month = counter.month();
    week = counter.week();
    day = counter.day();
}

// The counters are written as text because overall and month have 64 bits, more than the 32-bit
// integers the other records write: 5000000000 becomes "5000000000". The week and day would fit
// but take the same form, so scripts read all four alike. The longest 64-bit value has 20 digits
// and fits the buffer.
void PerformanceCounter::save(plist::Elem dict) const {
    SimpleString<64> text;
    text.format("%" PRIu64, overall);
    dict.addString("overall", text.c_str());
    text.format("%" PRIu64, month);
    dict.addString("month", text.c_str());
    text.format("%u", week);
    dict.addString("week", text.c_str());
    text.format("%u", day);
    dict.addString("day", text.c_str());
}

void loadTable(PlayersRating& table, const game_logic::ratings::PlayersRatingsResponse& answer) {
    loadRows(table, answer, answer.players());
}

void loadTable(CorporationsRating& table, const game_logic::ratings::CorporationRatingResponse& answer) {
    loadRows(table, answer, answer.corporations());
}

// Starts from an empty profile, since the optional parts below are skipped when the answer lacks
// them. Without that, a player with no corporation logo would show the logo of the profile viewed
// before.
void PlayerProfile::load(const game_logic::ratings::PlayerProfileResponse& answer) {
    *this = PlayerProfile();
    // The answer holds the common fields itself, not as a PlayerRatingsInfo message, so they are
    // copied one by one here. A field added to PlayerRatingsInfo::load needs its own line here as
    // well.
    copyText(common.playerID, answer.player_id());
    copyText(common.playerName, answer.player_name());
    copyText(common.countryCode, answer.player_country_code());
    common.rank = static_cast<int32_t>(answer.rank());
    if (answer.has_rating_info()) common.ratingInfo.loadRating(answer.rating_info());
    if (answer.has_corporation_logo()) logo.load(answer.corporation_logo(), false);
    copyText(common.corporationID, answer.corporation_id());
    copyText(common.corporationName, answer.corporation_name());
    copyText(corporationRole, answer.corporation_role());
    globalRank = answer.global_rank();
    globalChanges = answer.global_changes();
    countryRank = answer.country_rank();
    countryRankChanges = answer.country_rank_changes();
    if (answer.has_performance()) {
        // Presence is tested for each counter as well as for the whole group; a counter that is
        // missing keeps the zeros of the empty profile.
        const auto& stats = answer.performance();
        if (stats.has_duels()) performance.duels.load(stats.duels());
        if (stats.has_pvp()) performance.pvp.load(stats.pvp());
        if (stats.has_corporation_war()) performance.corporationWar.load(stats.corporation_war());
        if (stats.has_titan_looted()) performance.titanLooted.load(stats.titan_looted());
        if (stats.has_energy_looted()) performance.energyLooted.load(stats.energy_looted());
    }
    seasonState = static_cast<int32_t>(answer.season_state());
    if (answer.has_season_info()) season.load(answer.season_info());
    playerLeague = answer.player_league();
}

void PlayerProfile::save(plist::Elem dict) const {
    plist::Elem commonInfo = dict.addDict("commonInfo");
    common.save(commonInfo);
    // The role is a field of the profile, not of common, but scripts find it in "commonInfo"
    // beside the corporation's name. Its key must differ from those common.save has just written.
    commonInfo.addString("corporationRole", corporationRole.c_str());
    logo.save(dict.addDict("logo"));
    dict.addInt("globalRank", static_cast<int32_t>(globalRank));
    dict.addInt("globalChanges", globalChanges);
    dict.addInt("countryRank", static_cast<int32_t>(countryRank));
    dict.addInt("countryRankChanges", countryRankChanges);
    plist::Elem stats = dict.addDict("performance");
    // All five counters are written, whatever the answer held; a missing one reads "0" in each
    // period.
    performance.duels.save(stats.addDict("duels"));
    performance.pvp.save(stats.addDict("pvp"));
    performance.corporationWar.save(stats.addDict("corporationWar"));
    performance.titanLooted.save(stats.addDict("titanLooted"));
    performance.energyLooted.save(stats.addDict("energyLooted"));
    dict.addInt("seasonState", seasonState);
    season.save(dict.addDict("seasonInfo"));
    dict.addInt("playerLeague", static_cast<int32_t>(playerLeague));
}

}  // namespace ratings
