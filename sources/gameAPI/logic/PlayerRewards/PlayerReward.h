#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"

namespace game_logic::rewards {
class PlayerReward;
}

namespace gameAPI {

class StarBase;

// One reward granted by the server: its kind (the message's event type, unchanged), at most 11 items, the
// details of its event, and the claim that gives the items to the own base.
class PlayerReward {
public:
    static constexpr uint32_t kMaxItems = 11;
    static constexpr int32_t kNoEventType = 14;
    static constexpr int32_t kNumTiers = 3;
    using Text = SimpleString<128>;

    PlayerReward() = default;
    PlayerReward(const PlayerReward&) = default;
    PlayerReward& operator=(const PlayerReward&) = default;
    // A moved record keeps its items where they are.
    PlayerReward(PlayerReward&&) = default;
    PlayerReward& operator=(PlayerReward&&) = default;
    ~PlayerReward() = default;

    // Fills the whole record from the message; details the message lacks are reset, not kept.
    void load(const game_logic::rewards::PlayerReward& reward);
    // Drops the items and the chip counters; id, kind, claim state and details stay.
    void clear();
    // The claim: "claim_reward" due at the next send, every item given, and a league reward of the player's own
    // league raises it. A claimed record, or a base that is not the player's own, only logs. True when claimed now.
    bool apply(StarBase& starBase);

    int32_t getId() const { return mId; }
    int32_t getEventType() const { return mEventType; }
    bool isClaimed() const { return mClaimed; }
    void setClaimed(bool claimed) { mClaimed = claimed; }
    uint32_t getAddTimestamp() const { return mAddTimestamp; }

    int32_t getItemsCount() const { return static_cast<int32_t>(mItems.size()); }
    // Null outside the items.
    const PlayerRewardItem* getItem(int32_t index) const;
    // The item's values; for a missing item: 10, 0, null, kind 7 / sub-index -1, 0, 0.
    int32_t getItemType(int32_t index) const;
    int32_t getItemCount(int32_t index) const;
    Module* getItemModule(int32_t index) const;
    PlayerRewardItem::MiniBoostParam getItemMiniBoost(int32_t index) const;
    int32_t getItemVisualizationType(int32_t index) const;
    int32_t getItemDronesDuration(int32_t index) const;

    // 0 for a tier outside 0 to 2.
    int32_t getChipsCount(int32_t tier) const;
    int32_t getChipsModulesCount(int32_t tier) const;

    const char* getTitle() const { return mDetails.title.c_str(); }
    const char* getDescription() const { return mDetails.description.c_str(); }
    uint32_t getSeasonMedals() const { return mDetails.seasonMedals; }
    int32_t getSeasonRank() const { return mDetails.seasonRank; }
    uint32_t getSeasonYear() const { return mDetails.seasonYear; }
    uint32_t getSeasonMonth() const { return mDetails.seasonMonth; }
    int32_t getLeagueRewardGroup() const { return mDetails.leagueRewardGroup; }
    uint32_t getLeaguePlace() const { return mDetails.leaguePlace; }
    uint32_t getLeagueLeague() const { return mDetails.leagueLeague; }
    const char* getLeagueGroupId() const { return mDetails.leagueGroupId.c_str(); }
    int32_t getTournamentRewardGroup() const { return mDetails.tournamentRewardGroup; }
    uint32_t getTournamentPlace() const { return mDetails.tournamentPlace; }
    int32_t getTournamentWinCriteria() const { return mDetails.tournamentWinCriteria; }
    int32_t getTournamentCriteriaValue() const { return mDetails.tournamentCriteriaValue; }
    bool getTournamentForTopPlayer() const { return mDetails.tournamentForTopPlayer; }
    const char* getTournamentGroupId() const { return mDetails.tournamentGroupId.c_str(); }
    int32_t getTournamentId() const { return mDetails.tournamentId; }
    uint32_t getWarPlayerPlace() const { return mDetails.warPlayerPlace; }
    uint32_t getWarCorporationPlace() const { return mDetails.warCorporationPlace; }
    int32_t getOldWarRewardGroup() const { return mDetails.oldWarRewardGroup; }
    uint32_t getOldWarPlace() const { return mDetails.oldWarPlace; }
    uint32_t getOldWarWarId() const { return mDetails.oldWarWarId; }
    const char* getOldWarCorporationId() const { return mDetails.oldWarCorporationId.c_str(); }

private:
    // The event details, all reset by each load.
    struct Details {
        Text title;
        Text description;
        uint32_t seasonMedals = 0;
        int32_t seasonRank = 0;
        uint32_t seasonYear = 0;
        uint32_t seasonMonth = 0;
        int32_t leagueRewardGroup = 0;
        uint32_t leaguePlace = 0;
        uint32_t leagueLeague = 0;
        Text leagueGroupId;
        int32_t tournamentRewardGroup = 0;
        uint32_t tournamentPlace = 0;
        int32_t tournamentWinCriteria = 0;
        int32_t tournamentCriteriaValue = 0;
        bool tournamentForTopPlayer = false;
        Text tournamentGroupId;
        int32_t tournamentId = 0;
        uint32_t warPlayerPlace = 0;
        uint32_t warCorporationPlace = 0;
        int32_t oldWarRewardGroup = 0;
        uint32_t oldWarPlace = 0;
        uint32_t oldWarWarId = 0;
        Text oldWarCorporationId;
    };

    void loadDetails(const game_logic::rewards::PlayerReward& reward);
    void loadItems(const game_logic::rewards::PlayerReward& reward);
    // Raises the current base's player league when this is a promoting reward of that league.
    void raisePlayerLeague(StarBase& starBase) const;

    int32_t mId = -1;
    int32_t mEventType = kNoEventType;
    std::vector<PlayerRewardItem> mItems;  // at most kMaxItems
    std::array<int32_t, kNumTiers> mChipsCount = {};
    std::array<int32_t, kNumTiers> mChipsModulesCount = {};
    Details mDetails;
    bool mClaimed = false;
    uint32_t mAddTimestamp = 0;
};

}  // namespace gameAPI
