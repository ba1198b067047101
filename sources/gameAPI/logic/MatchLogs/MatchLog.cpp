/*
 * Builds a battle record from a server match message and owns the modules and locked boxes won in
 * it. load copies the message step by step and returns false at the first malformed part, so
 * fields before that point are already overwritten; the loaded flag is set after the last such
 * check. Rewards are read after that and cannot make the load fail. leaveBase releases the rewards
 * and the event subscription, and the destructor runs it too.
 */
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/proto/pvp_match.pb.h"

namespace gameAPI {
namespace {

constexpr size_t kMaxText = 63;

// The limit counts bytes; shorter texts, the empty one included, come through whole.
std::string cut(const std::string& text) { return text.substr(0, kMaxText); }

// One reader for units and techs: the flag picks the type conversion, the upper bound and the
// assertion text. On false the list holds the entries read before the bad one, so callers must
// give up the load, as load does.
template <typename List>
bool loadGroups(const List& entries, bool units, std::vector<MatchLog::Group>& groups) {
    groups.clear();
    for (const auto& entry : entries) {
        const int32_t type = units ? units::fromProto(entry.type()) : techs::fromProto(entry.type());
        const auto count = static_cast<int32_t>(entry.count());
        const auto level = static_cast<int32_t>(entry.level());
        // The type must lie inside the table chosen by the flag, and a group needs at least one
        // member and level 1; a count of 0 refuses the whole match.
        const bool valid = type >= 0 && (units ? type < units::numUnitTypes : type < techs::numTechTypes) &&
                           count > 0 && level > 0;
        if (!valid) {
            __zev_assert(__FILE__, __LINE__,
                         units ? "unitInfo.type < units::numUnitTypes && unitInfo.count > 0 && unitInfo.level > 0"
                               : "techInfo.type < techs::numTechTypes && techInfo.count > 0 && techInfo.level > 0");
            return false;
        }
        // Too many groups are no failure: from the 33rd on they are dropped, but the loop goes on
        // so that later entries are still validated.
        if (groups.size() >= MatchLog::kMaxGroups) {
            ZEV_ASSERT(!"canAdd()");
            continue;
        }
        groups.push_back({type, count, level});
    }
    return true;
}

}  // namespace

bool MatchLog::load(const game_logic::pvp_match::PVPMatch& match) {
    mMatchId = cut(match.match_id());
    mTime = match.time();
    mStartTime = match.start_time();
    mCanRecreateUnits = match.can_recreate_units();
    // The profiles are checked in order, so a bad attacker leaves the defender unread.
    if (!mAttacker.load(match.attacker()) || !mDefender.load(match.defender())) return false;
    mNumStars = match.num_stars();
    mNumTrophies = match.num_trophies();
    mDestroyedPercent = match.destroyed_percent();
    mAttackerWin = match.is_attacker_win();
    mNew = match.is_new();
    if (!loadGroups(match.spawned_units(), true, mSpawnedUnits) || !loadGroups(match.saved_units(), true, mSavedUnits) ||
        !loadGroups(match.used_techs(), false, mUsedTechs))
        return false;
    mUsedHeroes.clear();
    for (const auto& hero : match.used_heroes()) {
        // Level 0 refuses the match, even for a hero past the eighth, which would not be stored.
        // Hero types count from 1 in the message and from 0 here.
        if (hero.level() == 0) return false;
        if (mUsedHeroes.size() < kMaxHeroes)
            mUsedHeroes.push_back({static_cast<int32_t>(hero.hero_type()) - 1, static_cast<int32_t>(hero.level())});
    }
    // Needed because the loop below adds instead of assigning; without it a second load would
    // count the loot on top of the first.
    for (int32_t& amount : mGrabResources) amount = 0;
    for (const auto& resource : match.grab_resources()) {
        const resources::ResourceType type = resources::fromProto(resource.type());
        if (type < 0 || type >= resources::numResourceTypes) {
            __zev_assert(__FILE__, __LINE__, "resourceType < resources::numResourceTypes");
            return false;
        }
        // Entries of one type add up: 100 and then 50 make 150.
        mGrabResources[type] += static_cast<int32_t>(resource.count());
    }
    mGrabResources[3] = static_cast<int32_t>(match.grab_extra());
    mAttackerPlayerId = cut(match.attacker_player_id());
    mDefenderPlayerId = cut(match.defender_player_id());
    mRevenge = match.is_revenge();
    mAttackerCorpId = cut(match.attacker_corp_id());
    mAttackerCorpName = cut(match.attacker_corp_name());
    // An absent field leaves the member alone, so on a fresh log -1 tells "not sent" from a real
    // 0. The optional prices below follow the same pattern.
    if (match.has_attacker_corp_crystals()) mAttackerCorpCrystals = static_cast<int32_t>(match.attacker_corp_crystals());
    mDefenderCorpId = cut(match.defender_corp_id());
    mDefenderCorpName = cut(match.defender_corp_name());
    mDeleted = match.is_deleted();
    mSharingCountdown = static_cast<int32_t>(match.sharing_countdown());
    if (match.has_units_recreation_cost()) {
        mUnitsRecreationCostType = resources::fromProto(match.units_recreation_cost().type());
        mUnitsRecreationCost = static_cast<int32_t>(match.units_recreation_cost().count());
    }
    if (match.has_units_recreation_cost_crystals())
        mUnitsRecreationCostCrystals = static_cast<int32_t>(match.units_recreation_cost_crystals());
    if (match.has_units_recreation_cost_crystals_without_discount())
        mUnitsRecreationCostCrystalsWithoutDiscount =
            static_cast<int32_t>(match.units_recreation_cost_crystals_without_discount());
    if (match.has_units_recreation_time()) mUnitsRecreationTime = static_cast<int32_t>(match.units_recreation_time());
    // Looser than the loot above: an unknown type is skipped without failing the load, and a
    // repeated type overwrites, so 100 and then 50 leave 50.
    for (const auto& cost : match.techs_recreation_cost()) {
        const resources::ResourceType type = resources::fromProto(cost.type());
        if (type >= 0 && type < resources::numResourceTypes) mTechsRecreationCost[type] = static_cast<int32_t>(cost.count());
    }
    // Set once no check is left that could refuse the message.
    mLoaded = true;
    loadRewards(match);
    return true;
}

MatchLog::~MatchLog() { leaveBase(); }

// Runs when the base ends and again from the destructor, so whatever is added here must bear a
// second call.
void MatchLog::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    clearRewards();
    // The event bus must not call a listener that no longer exists, so a log with a request under
    // way takes itself off.
    if (mRecreationUnitsRequest) event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
}

// Destroys the modules and boxes themselves, as the lists own them; pointers from the getters
// below end here.
void MatchLog::clearRewards() {
    mRewardModules.clear();
    mRewardLockedBoxes.clear();
}

void MatchLog::loadRewards(const game_logic::pvp_match::PVPMatch& match) {
    if (!match.has_reward_modules()) return;
    // Rewards are expected to be read once per log. If some are present already they are dropped
    // first, so the new ones do not pile up on the old.
    if (!mRewardModules.empty() || !mRewardLockedBoxes.empty()) {
        __zev_assert(__FILE__, __LINE__, "mRewardModules.empty() && mRewardLockedBoxes.empty()");
        clearRewards();
    }
    for (const auto& info : match.reward_modules().modules()) {
        // Stops for good at 16, unlike the group lists, as there is nothing further to validate.
        // The boxes below have their own limit of 8.
        if (mRewardModules.size() >= kMaxRewardModules) {
            ZEV_ASSERT(!"mRewardModules.canAdd()");
            break;
        }
        auto module = std::make_unique<Module>();
        const bool loadRes = module->load(&info);
        ZEV_ASSERT(loadRes);
        // A module that fails to load is destroyed at the end of this pass and the rest are still
        // read, so positions in the list can differ from those in the message.
        if (loadRes) mRewardModules.push_back(std::move(module));
    }
    for (const auto& info : match.reward_modules().locked_boxes()) {
        if (mRewardLockedBoxes.size() >= kMaxRewardLockedBoxes) {
            ZEV_ASSERT(!"mRewardLockedBoxes.canAdd()");
            break;
        }
        auto box = std::make_unique<LockedBox>();
        const bool loadRes = box->load(&info);
        ZEV_ASSERT(loadRes);
        if (loadRes) mRewardLockedBoxes.push_back(std::move(box));
    }
}

// The log keeps ownership; callers must neither delete the module nor hold it beyond the log's
// rewards.
Module* MatchLog::getRewardModule(int32_t index) const {
    if (index < 0 || index >= getNumRewardModules()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mRewardModules.size()");
        return nullptr;
    }
    return mRewardModules[static_cast<size_t>(index)].get();
}

LockedBox* MatchLog::getRewardLockedBox(int32_t index) const {
    if (index < 0 || index >= getNumRewardLockedBoxes()) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mRewardLockedBoxes.size()");
        return nullptr;
    }
    return mRewardLockedBoxes[static_cast<size_t>(index)].get();
}

int32_t MatchLog::getNumRewardChips(int32_t tier) const {
    if (tier < 0 || tier >= Module::numTiers) {
        __zev_assert(__FILE__, __LINE__, "tier < Module::numTiers");
        return 0;
    }
    return mRewardChips[tier];
}

int32_t MatchLog::getGrabResources(int32_t type) const {
    if (type < 0 || type >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, "resourceType < resources::numResourceTypes");
        return 0;
    }
    return mGrabResources[type];
}

// A valid type for which no cost was sent also gives 0, so 0 alone does not show a bad type.
int32_t MatchLog::getTechsRecreationCost(int32_t type) const {
    if (type < 0 || type >= resources::numResourceTypes) {
        __zev_assert(__FILE__, __LINE__, "resourcesType >= 0 && resourcesType < resources::numResourceTypes");
        return 0;
    }
    return mTechsRecreationCost[type];
}

}  // namespace gameAPI
