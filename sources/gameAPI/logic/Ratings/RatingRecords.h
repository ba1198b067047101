#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/utf8.h"
#include "sources/gameAPI/logic/Ratings/LentDocument.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"

namespace game_logic::common {
class CorporationLogo;
}
namespace game_logic::ratings {
class SeasonInfo;
class PlayerRatingsInfo;
class CorporationRatingInfo;
class PlayerProfileResponse;
class PlayersRatingsResponse;
class CorporationRatingResponse;
class Counter;
}  // namespace game_logic::ratings

// The records of the rating answers and the dictionaries the scripts read them as.
namespace ratings {

// Copies text cut to the record's capacity at a whole UTF-8 character; a capacity assertion, when given, is
// raised for a text longer than the capacity.
template <uint32_t N>
void copyText(SimpleString<N>& to, const std::string& from, const char* assertion = nullptr) {
    if (assertion && from.size() > N) __zev_assert(__FILE__, __LINE__, assertion);
    to.assign(from.data(), utf8PrefixLength(from.data(), static_cast<uint32_t>(from.size()), N - 1));
}

struct SeasonInfo {
    SimpleString<64> name;
    uint32_t startTimestamp = 0;
    uint32_t endTimestamp = 0;

    void load(const game_logic::ratings::SeasonInfo& info);
    void save(plist::Elem dict) const;
};

struct CorporationLogo {
    uint32_t background = 0;
    uint32_t foreground = 0;
    uint32_t shape = 0;
    SimpleString<16> backgroundColor;
    SimpleString<16> foregroundColor;
    SimpleString<16> shapeColor;

    // checked: raise the capacity assertions of long colour texts.
    void load(const game_logic::common::CorporationLogo& info, bool checked);
    void save(plist::Elem dict) const;
};

struct PlayerRatingsInfo {
    SimpleString<64> playerID;
    SimpleString<64> playerName;
    SimpleString<8> countryCode;
    int32_t rank = 0;
    PlayerRating ratingInfo;
    SimpleString<64> corporationID;
    SimpleString<64> corporationName;

    void load(const game_logic::ratings::PlayerRatingsInfo& info);
    void save(plist::Elem dict) const;
};

struct CorporationRatingInfo {
    SimpleString<64> corporationID;
    SimpleString<4> countryCode;
    SimpleString<64> corporationName;
    uint32_t medals = 0;
    CorporationLogo logo;
    uint32_t warWins = 0;
    uint32_t warWinsStreak = 0;
    uint32_t level = 0;

    void load(const game_logic::ratings::CorporationRatingInfo& info);
    void save(plist::Elem dict) const;
};

struct PerformanceCounter {
    uint64_t overall = 0;
    uint64_t month = 0;
    uint32_t week = 0;
    uint32_t day = 0;

    void load(const game_logic::ratings::Counter& counter);
    void save(plist::Elem dict) const;
};

struct PlayerPerformance {
    PerformanceCounter duels;
    PerformanceCounter pvp;
    PerformanceCounter corporationWar;
    PerformanceCounter titanLooted;
    PerformanceCounter energyLooted;
};

constexpr int32_t kOutOfSeason = 1;

// A ranking as the server ordered it; its built dictionary marks it as cached.
template <class Row>
struct RatingTable {
    int32_t seasonState = kOutOfSeason;
    std::vector<Row> rows;
    SeasonInfo season;
    LentDocument data;

    // Back to the empty table; the dictionary is released.
    void clear() {
        seasonState = kOutOfSeason;
        rows.clear();
        season = SeasonInfo();
        data.release();
    }
    // Builds the dictionary anew: "seasonState", "players" (one "player" per row) and "seasonInfo".
    const ScriptElem& build() {
        plist::Elem root = data.rebuild();
        root.addInt("seasonState", seasonState);
        plist::Elem players = root.addArray("players");
        for (const Row& row : rows) row.save(players.addDict("player"));
        season.save(root.addDict("seasonInfo"));
        return data.handle();
    }
};

using PlayersRating = RatingTable<PlayerRatingsInfo>;
using CorporationsRating = RatingTable<CorporationRatingInfo>;

// Loads a table from its answer: every row starts empty; the season stays when the answer has none.
void loadTable(PlayersRating& table, const game_logic::ratings::PlayersRatingsResponse& answer);
void loadTable(CorporationsRating& table, const game_logic::ratings::CorporationRatingResponse& answer);

struct PlayerProfile {
    PlayerRatingsInfo common;
    CorporationLogo logo;
    uint32_t globalRank = 0;
    int32_t globalChanges = 0;
    uint32_t countryRank = 0;
    int32_t countryRankChanges = 0;
    SimpleString<128> corporationRole;
    PlayerPerformance performance;
    int32_t seasonState = 0;
    SeasonInfo season;
    uint32_t playerLeague = 0;

    // Replaces every value with the answer's; what the answer lacks is empty.
    void load(const game_logic::ratings::PlayerProfileResponse& answer);
    void save(plist::Elem dict) const;
};

}  // namespace ratings
