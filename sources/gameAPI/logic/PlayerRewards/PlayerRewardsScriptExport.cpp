/*
 * Exposes the reward lists of the current base to Lua as static functions, together with the
 * constants that scripts compare the results with. Each call finds the base anew, then the list
 * and the record, and reads one value through a getter chosen at compile time. When any step finds
 * nothing, the script gets a fixed value, so it can ask before a base is loaded or with an index
 * that no longer exists. Claims and requests take the same route through loadedRewards().
 */
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardsScriptExport.h"

#include <utility>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewardItem.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewards.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/modules/ModuleScriptExport.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/rewards.pb.h"

namespace player_rewards_export {
namespace {

using gameAPI::Module;
using gameAPI::PlayerReward;
using gameAPI::PlayerRewards;
namespace rewards = game_logic::rewards;

// Looked up on each call and not stored, so the functions follow a change of base and no pointer
// to an ended one is kept here.
PlayerRewards* loadedRewards() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? &base->getPlayerRewards() : nullptr;
}

// Null stands for three cases at once: no base, an unknown list number, or an index outside the
// list. The helpers below do not tell them apart.
const PlayerReward* rewardAt(int32_t list, int32_t index) {
    const PlayerRewards* lists = loadedRewards();
    return lists ? lists->getReward(list, index) : nullptr;
}

// A reward's value, or the fixed one when there is no such reward.
template <auto Getter, auto Missing>
auto rewardValue(int32_t list, int32_t index) {
    using Result = decltype((std::declval<const PlayerReward&>().*Getter)());
    // Missing is cast to the getter's own return type, because both branches must agree for the
    // deduced result: the same 0 becomes unsigned for getSeasonMedals and signed for
    // getSeasonRank.
    const PlayerReward* reward = rewardAt(list, index);
    return reward ? (reward->*Getter)() : static_cast<Result>(Missing);
}

template <auto Getter>
const char* rewardText(int32_t list, int32_t index) {
    // The text belongs to the record, so the pointer holds only while that record stays in place.
    // A missing reward gives an empty string, not null.
    const PlayerReward* reward = rewardAt(list, index);
    return reward ? (reward->*Getter)() : "";
}

// An item's value; the reward answers the fixed value for a missing item.
template <auto Getter, auto Missing>
auto itemValue(int32_t list, int32_t index, int32_t item) {
    using Result = decltype((std::declval<const PlayerReward&>().*Getter)(0));
    // Two levels can be missing. Missing covers an absent reward, and PlayerReward covers an
    // absent item with its own fallback, so the two values should be kept equal: for getItemType
    // both are kNoType.
    const PlayerReward* reward = rewardAt(list, index);
    return reward ? (reward->*Getter)(item) : static_cast<Result>(Missing);
}

// The pointer is borrowed from the item. Claiming a NEW reward destroys the record, and the module
// with it.
Module* getItemModule(int32_t list, int32_t index, int32_t item) {
    const PlayerReward* reward = rewardAt(list, index);
    return reward ? reward->getItemModule(item) : nullptr;
}

template <auto Getter>
int32_t chipsValue(int32_t list, int32_t index, int32_t tier) {
    // Only a missing base is handled here. PlayerRewards finds the record itself and gives 0 for
    // an absent reward or a tier outside 0 to 2.
    const PlayerRewards* lists = loadedRewards();
    return lists ? (lists->*Getter)(list, index, tier) : 0;
}

// True means that a request is under way, not that the list has arrived; the outcome comes later
// through the base's listener. False covers both a missing base and a request that could not be
// made.
bool loadEventsRewardsList(int32_t eventType) {
    PlayerRewards* lists = loadedRewards();
    return lists && lists->loadEventsRewardsList(eventType);
}
// Without a base the answer is false, the same as for rewards not yet seen.
bool isPlayerSee() {
    const PlayerRewards* lists = loadedRewards();
    return lists && lists->isPlayerSee();
}
// Valid indices run from 0 to one less than this count. An unknown list number gives 0, so a loop
// over it does nothing.
int32_t getCount(int32_t list) {
    const PlayerRewards* lists = loadedRewards();
    return lists ? lists->getCount(list) : 0;
}
// Returns nothing to the script. Claiming a NEW reward moves the later ones down: after index 1 of
// 4 is claimed, the former index 2 answers at 1, so a script that claims several must not count on
// old indices.
void applyReward(int32_t list, int32_t index) {
    if (PlayerRewards* lists = loadedRewards()) lists->applyReward(list, index);
}

// Builds the table entry for one function. The function is a template argument, so a wrong name or
// type fails at compile time and not in a script.
template <auto Fn>
constexpr auto row = luaStaticMethod<PlayerRewardsHelper, Fn>;

}  // namespace

void exportClass() {
    using R = PlayerReward;
    // The strings are the names scripts call, so changing one breaks its callers. The second
    // template argument in a row is the answer for a missing reward. For getRewardClaimed it is
    // true, so a reward that has left its list does not look open to claim; for getRewardType it
    // is 14, the kind of a record that was never loaded.
    luaExportClass<PlayerRewardsHelper>({
        {"loadEventsRewardsList", row<&loadEventsRewardsList>},
        {"isPlayerSee", row<&isPlayerSee>},
        {"getCount", row<&getCount>},
        {"applyReward", row<&applyReward>},
        {"getRewardType", row<&rewardValue<&R::getEventType, R::kNoEventType>>},
        {"getRewardClaimed", row<&rewardValue<&R::isClaimed, true>>},
        {"getAddTimestamp", row<&rewardValue<&R::getAddTimestamp, 0>>},
        {"getItemsCount", row<&rewardValue<&R::getItemsCount, 0>>},
        {"getItemRewardVisualizationType", row<&itemValue<&R::getItemVisualizationType, rewards::NO_CHEST>>},
        {"getItemType", row<&itemValue<&R::getItemType, gameAPI::PlayerRewardItem::kNoType>>},
        {"getItemPrizeCount", row<&itemValue<&R::getItemCount, 0>>},
        {"getItemModule", row<&getItemModule>},
        {"getItemDronesDuration", row<&itemValue<&R::getItemDronesDuration, 0>>},
        {"getCompensationTitle", row<&rewardText<&R::getTitle>>},
        {"getCompensationDescription", row<&rewardText<&R::getDescription>>},
        {"getChipsCount", row<&chipsValue<&PlayerRewards::getChipsCount>>},
        {"getChipsModulesCount", row<&chipsValue<&PlayerRewards::getChipsModulesCount>>},
        {"getSeasonMedals", row<&rewardValue<&R::getSeasonMedals, 0>>},
        {"getSeasonRank", row<&rewardValue<&R::getSeasonRank, 0>>},
        {"getSeasonYear", row<&rewardValue<&R::getSeasonYear, 0>>},
        {"getSeasonMonth", row<&rewardValue<&R::getSeasonMonth, 0>>},
        {"getLeagueRewardGroup", row<&rewardValue<&R::getLeagueRewardGroup, 0>>},
        {"getLeaguePlace", row<&rewardValue<&R::getLeaguePlace, 0>>},
        {"getLeagueLeague", row<&rewardValue<&R::getLeagueLeague, 0>>},
        {"getLeagueGroupId", row<&rewardText<&R::getLeagueGroupId>>},
        {"getTournamentRewardGroup", row<&rewardValue<&R::getTournamentRewardGroup, 0>>},
        {"getTournamentPlace", row<&rewardValue<&R::getTournamentPlace, 0>>},
        {"getTournamentWinCriteria", row<&rewardValue<&R::getTournamentWinCriteria, 0>>},
        {"getTournamentCriteriaValue", row<&rewardValue<&R::getTournamentCriteriaValue, 0>>},
        {"getTournamentId", row<&rewardValue<&R::getTournamentId, 0>>},
        {"getTournamentForTopPlayer", row<&rewardValue<&R::getTournamentForTopPlayer, false>>},
        {"getTournamentGroupId", row<&rewardText<&R::getTournamentGroupId>>},
        {"getWarPlayerPlace", row<&rewardValue<&R::getWarPlayerPlace, 0>>},
        {"getWarCorporationPlace", row<&rewardValue<&R::getWarCorporationPlace, 0>>},
        {"getOldWarRewardGroup", row<&rewardValue<&R::getOldWarRewardGroup, 0>>},
        {"getOldWarPlace", row<&rewardValue<&R::getOldWarPlace, 0>>},
        {"getOldWarWarId", row<&rewardValue<&R::getOldWarWarId, 0>>},
        {"getOldWarCorporationId", row<&rewardText<&R::getOldWarCorporationId>>},
    });
}

void exportConstants() {
    // Item types and chest kinds share one table, for comparison with getItemType and
    // getItemRewardVisualizationType. The numbers come straight from the message's enumerations,
    // which load() stores unchanged, so no translation is needed. The END entries are protobuf's
    // array sizes, one past the largest value of each enumeration, and serve as loop limits, not
    // as kinds.
    luaExportConstants("PlayerRewardItem", {
                                               {"ANTIMATTER", rewards::ANTIMATTER},
                                               {"CRYSTALS", rewards::CRYSTALS},
                                               {"TITAN", rewards::TITAN},
                                               {"ENERGY", rewards::ENERGY},
                                               {"MEDALS", rewards::MEDALS},
                                               {"GOLD_NICK_NAME", rewards::GOLD_NICK_NAME},
                                               {"MODULE", rewards::MODULE},
                                               {"REINFORCEMENT", rewards::REINFORCEMENT},
                                               {"MINI_BOOST", rewards::MINI_BOOST},
                                               {"DRONES", rewards::DRONES},
                                               {"RewardItemType_END", rewards::RewardItemType_ARRAYSIZE},
                                               {"NO_CHEST", rewards::NO_CHEST},
                                               {"GOLD_CHEST", rewards::GOLD_CHEST},
                                               {"SILVER_CHEST", rewards::SILVER_CHEST},
                                               {"BRONZE_CHEST", rewards::BRONZE_CHEST},
                                               {"RewardVisualizationType_END",
                                                rewards::RewardVisualizationType_ARRAYSIZE},
                                           });
    // The kinds that getRewardType returns, again with the message's own numbers. A kind added to
    // the message needs a row here before scripts can name it.
    luaExportConstants("PlayerReward", {
                                           {"COMPENSATION", rewards::COMPENSATION},
                                           {"WAR_REWARD", rewards::WAR_REWARD},
                                           {"TOURNAMENT_REWARD", rewards::TOURNAMENT_REWARD},
                                           {"LEAGUE_REWARD", rewards::LEAGUE_REWARD},
                                           {"PVP_DUEL_REWARD", rewards::PVP_DUEL_REWARD},
                                           {"CHIPS_REMOVE", rewards::CHIPS_REMOVE},
                                           {"RATINGS_SEASON", rewards::RATINGS_SEASON},
                                           {"RAID", rewards::RAID},
                                           {"WAR_TUTORIAL", rewards::WAR_TUTORIAL},
                                           {"CORPORATION_WAR_REWARD", rewards::CORPORATION_WAR_REWARD},
                                           {"MONETIZER_REWARD", rewards::MONETIZER_REWARD},
                                           {"LEAGUE_TUTORIAL", rewards::LEAGUE_TUTORIAL},
                                           {"RATE_GAME_REWARD", rewards::RATE_GAME_REWARD},
                                           {"VALUABLE_CARGO", rewards::VALUABLE_CARGO},
                                           {"RewardEventType_END", rewards::RewardEventType_ARRAYSIZE},
                                       });
    // The values scripts pass as the list argument: NEW is 1, EVENTS is 2 and the end mark is 3.
    // Neither 0 nor 3 names a list, so getCount gives 0 for them and applyReward does nothing.
    luaExportConstants("PlayerRewards", {
                                            {"NEW", PlayerRewards::ltNew},
                                            {"EVENTS", PlayerRewards::ltEvents},
                                            {"RewardsListType_END", PlayerRewards::numListTypes},
                                        });
}

}  // namespace player_rewards_export
