/*
 * Turns one reward message into a record and pays it out at most once. load() copies the plain
 * fields, then loadItems() and loadDetails() replace what an earlier load left. apply() works on
 * that loaded state: it refuses a claimed record or a foreign base, marks the claim, sends it to
 * the server, gives the items in their order and looks at the player's league last. The item
 * getters all pass through getItem(), so an index outside the list yields a fixed value.
 */
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/record_field.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/protocol/proto/rewards.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

namespace {

namespace rewards = game_logic::rewards;

constexpr int32_t kClaimRewardAction = 62;
// A reward without league details keeps group 0, so it can never match this one.
constexpr int32_t kPromotingLeagueGroup = 1;

// A message tier (1 to 3) as a counter index; -1 outside.
int32_t tierIndex(int32_t messageTier) {
    // Message tiers outside the known ones all become -1, so callers need to test only for a
    // negative index.
    const int32_t tier = Module::tierFromProto(messageTier);
    return tier >= 0 && tier < PlayerReward::kNumTiers ? tier : -1;
}

// The tier's counter; 0 outside the tiers.
int32_t tierCount(const std::array<int32_t, PlayerReward::kNumTiers>& counts, int32_t tier) {
    // The tier comes from the caller unchecked. Without the range test, -1 would turn into a huge
    // index in the cast.
    return tier >= 0 && tier < PlayerReward::kNumTiers ? counts[static_cast<size_t>(tier)] : 0;
}

}  // namespace

void PlayerReward::load(const rewards::PlayerReward& reward) {
    mId = static_cast<int32_t>(reward.id());
    mEventType = static_cast<int32_t>(reward.event_type());
    mClaimed = reward.claimed();
    mAddTimestamp = reward.add_timestamp();
    loadItems(reward);
    loadDetails(reward);
}

void PlayerReward::loadItems(const rewards::PlayerReward& reward) {
    // The counters below are added to, so they must start from zero, and a second load must not
    // append to the items of the first.
    clear();
    // Module items are counted by tier only for a reward that carries chip removal details; for
    // other rewards both counter arrays stay zero.
    const bool countChips = reward.has_chips_remove_info();
    if (countChips) {
        for (const auto& chip : reward.chips_remove_info().chips()) {
            const int32_t tier = tierIndex(chip.tier_type());
            if (tier < 0) continue;
            // Added, not assigned: two entries of one tier with counts 4 and 3 give 7.
            mChipsCount[static_cast<size_t>(tier)] += static_cast<int32_t>(chip.count());
        }
    }
    for (const rewards::RewardItem& item : reward.items()) {
        if (countChips && item.has_module()) {
            const int32_t tier = tierIndex(item.module().tier_type());
            if (tier >= 0) ++mChipsModulesCount[static_cast<size_t>(tier)];
        }
        // Skips the item but goes on with the loop, since modules past the limit still count
        // above. With chip details and 13 module items of known tiers, 11 are kept and 13 are
        // counted.
        if (mItems.size() >= kMaxItems) continue;
        mItems.emplace_back().load(item);
    }
}

void PlayerReward::loadDetails(const rewards::PlayerReward& reward) {
    // Filled from defaults and assigned as a whole at the end, so a section the message lacks
    // cannot keep values of an earlier load.
    Details details;
    if (reward.has_compensation_info()) {
        details.title = reward.compensation_info().title().c_str();
        details.description = reward.compensation_info().description().c_str();
    }
    if (reward.has_ratings_season_info()) {
        const auto& season = reward.ratings_season_info();
        details.seasonMedals = season.medals();
        // The division drops the last digit of the grade and the rank then counts from 0: grades
        // 30 and 37 both give 2, while a grade from 0 to 9 gives -1.
        details.seasonRank = static_cast<int32_t>(season.grade()) / 10 - 1;
        details.seasonYear = season.year();
        details.seasonMonth = season.month();
    }
    if (reward.has_league_tournament_info()) {
        const auto& league = reward.league_tournament_info();
        details.leagueRewardGroup = league.reward_group();
        details.leaguePlace = league.place();
        details.leagueLeague = league.league();
        details.leagueGroupId = league.group_id().c_str();
    }
    if (reward.has_tournament_reward_info()) {
        const auto& tournament = reward.tournament_reward_info();
        details.tournamentRewardGroup = tournament.reward_group();
        details.tournamentPlace = tournament.place();
        details.tournamentWinCriteria = static_cast<int32_t>(tournament.win_criteria());
        details.tournamentCriteriaValue = tournament.criteria_value();
        details.tournamentForTopPlayer = tournament.for_top_player();
        details.tournamentGroupId = tournament.group_id().c_str();
        details.tournamentId = tournament.tournament_id();
    }
    if (reward.has_corporation_war_info()) {
        details.warPlayerPlace = reward.corporation_war_info().player_place();
        details.warCorporationPlace = reward.corporation_war_info().corporation_place();
    }
    if (reward.has_war_info()) {
        const auto& war = reward.war_info();
        details.oldWarRewardGroup = war.reward_group();
        details.oldWarPlace = war.place();
        details.oldWarWarId = war.war_id();
        details.oldWarCorporationId = war.corporation_id().c_str();
    }
    // The rate-the-game texts take the compensation's place.
    if (reward.has_rate_game_info()) {
        details.title = reward.rate_game_info().title().c_str();
        details.description = reward.rate_game_info().description().c_str();
    }
    mDetails = details;
}

void PlayerReward::clear() {
    mItems.clear();
    mChipsCount = {};
    mChipsModulesCount = {};
}

// Both refusals come before any change, so a refused record can be tried again as it was. Past
// them the claim is final: the result is true even when the base ends halfway through the items.
bool PlayerReward::apply(StarBase& starBase) {
    if (mClaimed) {
        ZEV_LOG_INFO("applyReward(index = %d) ERROR already claimed.\n", mId);
        return false;
    }
    if (!starBase.canChange()) {
        ZEV_LOG_WARNING("applyReward(index = %d) ERROR the star base is not the player's own.\n", mId);
        return false;
    }
    ZEV_LOG_INFO("applyReward(index = %d) claimed.\n", mId);
    // Claimed before the items tell the scripts, which may claim again or end the base: an ended base gets
    // nothing more, and no base after it anything of this reward.
    mClaimed = true;
    const auto param = protocol::ActionParam::makeInt("reward_id", mId);
    // The claim is added and flushed before any item is given, so it goes ahead of whatever the
    // items' own operations may queue.
    protocol::addStarBaseAction(kClaimRewardAction, &param, 1);
    protocol::flushActions(true);
    for (const PlayerRewardItem& item : mItems) {
        item.apply(starBase);
        // By hand: the stop is inside a loop, and what it answers depends on where it stopped.
        if (starBase.hasEnded()) return true;
    }
    // Reached only while the base is still alive, after the last item.
    raisePlayerLeague(starBase);
    return true;
}

// Raises the league only when the reward names the league the player is in now. A reward for
// league 3 does nothing for a player whose league id is already 4, so a late claim does not
// promote from the wrong league.
void PlayerReward::raisePlayerLeague(StarBase& starBase) const {
    if (mDetails.leagueRewardGroup != kPromotingLeagueGroup) return;
    PlayerLeague& league = starBase.getPlayerInfo().getLeague();
    // Widened to 64 bits, so a large unsigned league number stays positive in the comparison.
    if (static_cast<int64_t>(mDetails.leagueLeague) == league.getLeagueId()) league.raiseLeague();
}

// The pointer leads into the item list and holds only until the next load() or clear().
const PlayerRewardItem* PlayerReward::getItem(int32_t index) const {
    return index >= 0 && index < getItemsCount() ? &mItems[static_cast<size_t>(index)] : nullptr;
}

// The fallback is kNoType and not 0, so a missing item is not taken for an item of a real type.
int32_t PlayerReward::getItemType(int32_t index) const {
    return record_field::callOr(getItem(index), &PlayerRewardItem::getType, PlayerRewardItem::kNoType);
}

int32_t PlayerReward::getItemCount(int32_t index) const {
    return record_field::callOr(getItem(index), &PlayerRewardItem::getCount);
}

// Null for a missing item and also for an item without a module. The item keeps ownership.
Module* PlayerReward::getItemModule(int32_t index) const {
    return record_field::callOr(getItem(index), &PlayerRewardItem::getModule);
}

// A missing item gives a default parameter, the same value an item without a mini boost has.
PlayerRewardItem::MiniBoostParam PlayerReward::getItemMiniBoost(int32_t index) const {
    return record_field::callOr(getItem(index), &PlayerRewardItem::getMiniBoost);
}

int32_t PlayerReward::getItemVisualizationType(int32_t index) const {
    return record_field::callOr(getItem(index), &PlayerRewardItem::getVisualizationType, PlayerRewardItem::kNoChest);
}

int32_t PlayerReward::getItemDronesDuration(int32_t index) const {
    return record_field::callOr(getItem(index), &PlayerRewardItem::getDronesDuration);
}

// Tiers count from 0 here, unlike the message's, which start at 1.
int32_t PlayerReward::getChipsCount(int32_t tier) const {
    return tierCount(mChipsCount, tier);
}

int32_t PlayerReward::getChipsModulesCount(int32_t tier) const {
    return tierCount(mChipsModulesCount, tier);
}

}  // namespace gameAPI
