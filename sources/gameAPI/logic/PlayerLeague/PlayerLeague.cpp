/*
 * Tracks a player's league, the progress in it and whether the player has seen it. load takes the
 * server's values, while update and raiseLeague move the league up during play, mark it unseen and
 * notify the listener of the profile's star base. setPlayerSee closes that cycle and is the one
 * step that queues an action for the server.
 */
#include "sources/gameAPI/logic/PlayerLeague/PlayerLeague.h"

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/player_info.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

namespace {

constexpr int32_t kNewLeagueSeeAction = 74;
constexpr int32_t kMaxProgress = 100;

void tellLeagueChanged() {
    // Uses the base held by the profile, not the one this league's record belongs to; without a
    // base or a listener nobody is told.
    StarBase* base = profile::getStarBase();
    if (GameAPIEventHandler* listener = base ? base->getListener() : nullptr) listener->onChangePlayerLeague();
}

}  // namespace

int32_t PlayerLeague::maxLeagueValue() { return Building::getInfo_maxLevel(Building::btHeadquarters); }

bool PlayerLeague::load(const game_logic::player_info::PlayerInfo* info) {
    if (!info) return true;
    // Capped before the cast so a huge id cannot turn negative, then clamped: id 12 with a highest
    // league of 10 gives 10. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    mLeagueId = std::clamp(static_cast<int32_t>(std::min<uint32_t>(info->league_id(), INT32_MAX)), minLeagueValue,
                           std::max(minLeagueValue, maxLeagueValue()));
    const uint32_t progress = info->league_progress();
    if (progress > static_cast<uint32_t>(kMaxProgress))
        __zev_assert(__FILE__, __LINE__, "mLeagueProgress >= 0 && mLeagueProgress <= 100");
    mLeagueProgress = static_cast<int32_t>(std::min<uint32_t>(progress, kMaxProgress));
    // The message carries the opposite sense, unseen, hence the negation.
    mPlayerSee = !info->new_league_unseen();
    if (info->has_last_league_id())
        mLastLeagueId = static_cast<int32_t>(std::min<uint32_t>(info->last_league_id(), INT32_MAX));
    return true;
}

void PlayerLeague::setPlayerSee() {
    mPlayerSee = true;
    const protocol::ActionParam param = protocol::ActionParam::makeInt("league_progress", mLeagueProgress);
    protocol::addStarBaseAction(kNewLeagueSeeAction, &param, 1);
}

// From league 3, update(4, 10) gives league 4 at 10, unseen. update(2, 50) asserts and keeps
// league 3, yet still sets the progress to 50.
void PlayerLeague::update(int32_t leagueId, int32_t leagueProgress) {
    if (leagueId < minLeagueValue || leagueId > maxLeagueValue()) {
        __zev_assert(__FILE__, __LINE__, "leagueId >= minLeagueValue && leagueId <= maxLeagueValue");
    } else if (leagueId < mLeagueId) {
        ZEV_ASSERT(leagueId >= mLeagueId);
    } else if (leagueId > mLeagueId) {
        mLeagueId = leagueId;
        // Set before the listener is told, so it already finds the new league marked unseen.
        mPlayerSee = false;
        tellLeagueChanged();
    }
    if (leagueProgress < 0 || leagueProgress > kMaxProgress)
        ZEV_ASSERT(leagueProgress >= 0 && leagueProgress <= 100);
    else
        mLeagueProgress = leagueProgress;
}

// Moves both ids by one, so leagues 3 and 2 become 4 and 3; the progress stays as it is.
void PlayerLeague::raiseLeague() {
    if (mLeagueId >= maxLeagueValue()) return;
    mPlayerSee = false;
    ++mLeagueId;
    ++mLastLeagueId;
    tellLeagueChanged();
}

}  // namespace gameAPI
