/*
 * Runs the daily-reward cycle of a base: reads the days from the profile or from a server answer,
 * gives a claimed day once and moves on when the countdown ends. Both sources go through load,
 * which replaces the whole list. A claimed day passes from dsCanTake through dsProcessing to
 * dsTaken; giveReward accepts only a processing day, so a day with a building waits there until
 * onBuildBuilding names its type. Grants can run scripts that end the base, hence the hasEnded
 * checks. Once the last day is taken, a new cycle is requested and its answer arrives in onEvent.
 */
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"

#include <algorithm>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoosts.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/daily_rewards.pb.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

constexpr const char* kRequestPath = "/proto_gs_api/star_base/owner/update_daily_rewards";
constexpr int32_t kClaimDailyRewardAction = 80;
constexpr int32_t kUpdateDailyRewardsAction = 81;

// Seconds from a taken day, or a move to the next one, to the next move.
int32_t updateTime() {
    // Without an "update_time" entry the wait is 22 hours, which is 79200 seconds.
    return game_tools::parseTimeStr(
        config_reader::getString(config_reader::document(ctDailyRewards), "update_time", "22h"));
}

}  // namespace

// loadDay stores at most one building per day, so the first one found is the only one. The pointer
// leads into the day's own list and is invalid after the next load.
const DailyRewards::Reward* DailyRewards::Day::buildingReward() const {
    for (const Reward& reward : rewards)
        if (reward.kind == drBuilding) return &reward;
    return nullptr;
}

// Room for a full cycle is taken once. As load drops days past kMaxDays, adding a day never moves
// those already stored.
DailyRewards::DailyRewards(StarBase* starBase) : mStarBase(starBase) { mDays.reserve(kMaxDays); }

DailyRewards::~DailyRewards() { leaveBase(); }

void DailyRewards::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    // This clears the handle, so when the destructor repeats the call after an earlier leaveBase,
    // nothing is cancelled or unsubscribed twice.
    cancelRequest();
}

bool DailyRewards::loadFromProfile(const game_logic::profile_data::ProfileData& info) {
    if (!mStarBase) {
        ZEV_ASSERT(false);
        mIsValid = false;
        return false;
    }
    return load(info.daily_rewards(), info.daily_reward_index(), info.reset_rewards_time());
}

bool DailyRewards::loadFromAnswer(const game_logic::daily_rewards::DailyRewards& answer) {
    return load(answer.days(), answer.current_day(), answer.reset_rewards_time());
}

// Pointers given out by getDay are invalid after this. The result is true even for an empty list;
// mIsValid tells whether there is a cycle.
bool DailyRewards::load(const google::protobuf::RepeatedPtrField<game_logic::daily_rewards::DailyReward>& days,
                        uint32_t currentDay, uint32_t resetTime) {
    mDays.clear();
    mResetRewardsTime = mRemainingTime = 0;
    mIsValid = false;
    for (int32_t i = 0; i < days.size(); ++i) {
        if (mDays.size() >= kMaxDays) {
            __zev_assert(__FILE__, __LINE__, "canAdd()");
            continue;
        }
        Day& day = mDays.emplace_back();
        loadDay(days.Get(i), day);
        if (static_cast<uint32_t>(i) != currentDay) continue;
        // A day that is still not available is not marked as current, even if the server's index
        // names it.
        day.isCurrent = day.state == dsCanTake || day.state == dsTaken;
        if (day.isCurrent) mCurrentDay = i;
    }
    mResetRewardsTime = static_cast<int32_t>(resetTime);
    // A profile without a cycle carries no end time either.
    if (mResetRewardsTime <= 0 && !mDays.empty()) ZEV_ASSERT(mResetRewardsTime > 0);
    // Turns an end time into seconds left: an end of 5000 at server time 4400 gives 600. An end
    // already past gives a negative number, and update then does nothing.
    mRemainingTime = static_cast<int32_t>(mResetRewardsTime - game_tools::getServerTime());
    mIsValid = !mDays.empty();
    GameAPIEventHandler* listener = mStarBase->getListener();
    if (mIsValid && listener) listener->onDailyRewardsLoaded();
    // The flag was set when the last day of the former cycle was given. The event follows the
    // loaded event, so the listener already sees the new days; without a listener the flag stays
    // for a later load.
    if (mIsValid && mDayReachedPending && listener) {
        listener->onDailyRewardsDayReached(mCurrentDay);
        mDayReachedPending = false;
    }
    return true;
}

// The order of the blocks decides what is kept when a day has more than kMaxRewards items: two
// resources and a building fill the three places, and a module after them is dropped.
void DailyRewards::loadDay(const game_logic::daily_rewards::DailyReward& data, Day& day) {
    day.rewards.reserve(kMaxRewards);
    const auto room = [&day] { return day.rewards.size() < kMaxRewards; };
    for (const auto& resource : data.resources_rewards()) {
        if (!room()) break;
        Reward& reward = day.rewards.emplace_back();
        reward.kind = drResources;
        reward.type = resources::fromProto(resource.resources_type());
        reward.percent = static_cast<int32_t>(resource.percent());
    }
    if (data.build_rewards_size() > 1) __zev_assert(__FILE__, __LINE__, "data->build_rewards_size() <= 1");
    if (room() && data.build_rewards_size() > 0) {
        Reward& reward = day.rewards.emplace_back();
        reward.kind = drBuilding;
        // Stored one lower than the number in the message: 5 becomes 4. onBuildBuilding compares
        // building types with this stored number.
        reward.type = static_cast<int32_t>(data.build_rewards(0).build_type()) - 1;
    }
    for (const auto& module : data.module_rewards()) {
        if (!room()) break;
        Reward& reward = day.rewards.emplace_back();
        reward.kind = drModule;
        reward.module = std::make_unique<Module>();
        reward.module->load(&module.module());
        reward.tier = Module::tierFromProto(module.tier_type());
    }
    for (const auto& units : data.units_rewards()) {
        if (!room()) break;
        Reward& reward = day.rewards.emplace_back();
        reward.kind = drUnits;
        reward.type = units::fromProto(units.units_type());
        reward.count = static_cast<int32_t>(units.count());
    }
    // Crystals and antimatter, like the advisor's amounts below, are fields of the day and take
    // none of its three reward places.
    if (data.has_crystals()) day.crystals = static_cast<int32_t>(data.crystals());
    if (data.has_antimatter()) day.antimatter = static_cast<int32_t>(data.antimatter());
    if (data.unit_production_accelerate() != 0 && room()) {
        Reward& reward = day.rewards.emplace_back();
        reward.kind = drUnitProductionAccelerate;
        reward.count = static_cast<int32_t>(data.unit_production_accelerate());
    }
    MiniBoost::Key key = 0;
    // A type that getParamInfo refuses adds no reward. The key of an accepted one is split into
    // kind and target, which giveItem joins again with makeKey.
    if (data.mini_boost_type() != 0 && room() &&
        MiniBoost::getParamInfo(static_cast<int32_t>(data.mini_boost_type()), &key)) {
        Reward& reward = day.rewards.emplace_back();
        reward.kind = drBoost;
        reward.type = MiniBoost::getKind(key);
        reward.target = MiniBoost::getTarget(key);
    }
    if (data.has_advisor_reward()) {
        day.advisorCrystals = static_cast<int32_t>(data.advisor_reward().crystals());
        day.advisorAntimatter = static_cast<int32_t>(data.advisor_reward().antimatter());
    }
    // Taken is tested first, so a day sent as both taken and available can't be claimed again.
    if (data.has_taken() && data.taken())
        day.state = dsTaken;
    else
        day.state = data.available() ? dsCanTake : dsNotAvailable;
}

bool DailyRewards::checkCanTakeCurrentDay() const {
    const Day* day = mCurrentDay >= 0 ? getDay(static_cast<uint32_t>(mCurrentDay)) : nullptr;
    // A processing day answers false, so a day waiting for its building is not offered a second
    // time.
    return mIsValid && day && day->state == dsCanTake;
}

void DailyRewards::claimReward(uint32_t dayIndex) {
    if (dayIndex >= mDays.size() || mDays[dayIndex].state != dsCanTake) {
        ZEV_ASSERT(false);
        return;
    }
    Day& day = mDays[dayIndex];
    // Set before the listener is told, because onBuildBuilding gives only a processing day and the
    // building could be reported from within that event.
    day.state = dsProcessing;
    if (const Reward* building = day.buildingReward()) {
        if (GameAPIEventHandler* listener = mStarBase->getListener())
            listener->onDailyRewardsBuildBuilding(building->type);
        return;
    }
    giveReward(dayIndex);
}

void DailyRewards::onBuildBuilding(int32_t buildingType) {
    // A building may be reported after a quest's call that ended the base, and before the day is claimed or
    // again after it is given.
    if (hasEnded() || mCurrentDay < 0 || static_cast<uint32_t>(mCurrentDay) >= mDays.size()) return;
    const Day& day = mDays[static_cast<uint32_t>(mCurrentDay)];
    const Reward* building = day.buildingReward();
    // A building of another type leaves the day waiting. After giveReward the state is dsTaken, so
    // a repeated report stops at this test.
    if (day.state == dsProcessing && building && building->type == buildingType)
        giveReward(static_cast<uint32_t>(mCurrentDay));
}

void DailyRewards::giveReward(uint32_t dayIndex) {
    if (dayIndex >= mDays.size() || mDays[dayIndex].state != dsProcessing) {
        ZEV_ASSERT(false);
        return;
    }
    Day& day = mDays[dayIndex];
    // Taken before anything is given: a script told of a grant may report the day's building again, or end the
    // base, whose economy then refuses the rest; an ended record claims nothing.
    day.state = dsTaken;
    // Spans the currency grants and the claim action. If the base ends during the grants, the
    // function returns without reaching complete().
    payments::Operation payment(*mStarBase, "daily reward");
    if (day.crystals > 0) mStarBase->addCrystals(day.crystals, "from_daily_reward");
    if (day.antimatter > 0) mStarBase->addAntimatter(day.antimatter);
    if (day.advisorCrystals > 0) mStarBase->addCrystals(day.advisorCrystals, "from_advisor_reward");
    if (day.advisorAntimatter > 0) mStarBase->addAntimatter(day.advisorAntimatter);
    if (hasEnded()) return;
    if (!day.buildingReward()) {
        // The day goes out counted from 0, as in mDays: the third day is sent as 2.
        const protocol::ActionParam param = protocol::ActionParam::makeInt("day", static_cast<int32_t>(dayIndex));
        protocol::addStarBaseAction(kClaimDailyRewardAction, &param, 1);
        protocol::flushActions(false);
    }
    // A building's day is the server's by the building's own action.
    payment.complete();
    for (const Reward& reward : day.rewards) {
        giveItem(reward);
        if (hasEnded()) return;
    }
    // The countdown starts afresh at the moment of taking and replaces the time left from the
    // load.
    mRemainingTime = updateTime();
    if (isLastDay()) {
        // There is no next day to announce yet, so the event is put off until load has the new
        // cycle.
        mDayReachedPending = true;
        // The day just given is dayIndex, while isLastDay looks at mCurrentDay, so the last day's
        // own state is tested before a new cycle is asked for.
        if (mDays.back().state == dsTaken) requestDailyRewards();
        return;
    }
    if (GameAPIEventHandler* listener = mStarBase->getListener())
        listener->onDailyRewardsDayReached(static_cast<int32_t>(dayIndex));
}

void DailyRewards::giveItem(const Reward& reward) {
    switch (reward.kind) {
        case drResources: {
            const auto type = static_cast<resources::ResourceType>(reward.type);
            // The reward is a share of the base's capacity for that resource, not a fixed amount:
            // 25 percent of a capacity of 2000 gives 500. A fraction is cut off.
            const float share = static_cast<float>(reward.percent) / 100.0f;
            mStarBase->addResource(type, static_cast<int32_t>(share * static_cast<float>(
                                                                          mStarBase->getResourceCapacity(type))));
            break;
        }
        case drModule:
            // The module itself is not added here; the inventory is asked for its current modules
            // again. While such a request runs, the reward is queued for reloadModules, where only
            // the number of entries matters.
            if (mStarBase->getInventory().isRequesting())
                mPendingModuleRewards.push_back(drModule);
            else
                mStarBase->getInventory().requestCurrentModules();
            break;
        case drBoost: mStarBase->getMiniBoosts().buy(MiniBoost::makeKey(reward.type, reward.target), false); break;
        case drUnitProductionAccelerate: {
            PlayerInfo& player = mStarBase->getPlayerInfo();
            player.setForceUnitCounter(player.getForceUnitCounter() + 1);
            break;
        }
        default: break;  // units and buildings are the server's
    }
}

void DailyRewards::update(float seconds) {
    if (!mIsValid || mRemainingTime < 1) return;
    mRemainingTime = static_cast<int32_t>(static_cast<float>(mRemainingTime) - seconds);
    // The part below runs only on the step that brings the countdown from 1 or more down to 0 or
    // less. A new countdown comes from nextDay, giveReward or a load.
    if (mRemainingTime > 0) return;
    const int32_t last = static_cast<int32_t>(mDays.size()) - 1;
    // A current day with a building never moves on by time, and the last day has no follower in
    // this list.
    if (mCurrentDay >= 0 && mCurrentDay < last && !mDays[static_cast<uint32_t>(mCurrentDay)].buildingReward()) {
        // Told before nextDay, so the listener still finds the old day as the current one.
        if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onDailyRewardsTimeIsUp();
        nextDay();
    }
    // Concerns a last day taken earlier: one just reached through nextDay is dsCanTake and starts
    // no request.
    if (isLastDay() && mDays.back().state == dsTaken) requestDailyRewards();
    reloadModules();
}

void DailyRewards::reloadModules() {
    Inventory& inventory = mStarBase->getInventory();
    // Stops as soon as the inventory reports a running request and leaves the remaining entries
    // queued.
    while (!mPendingModuleRewards.empty() && !inventory.isRequesting()) {
        mPendingModuleRewards.pop_back();
        inventory.requestCurrentModules();
    }
}

// The server is told first, then the same move is made locally without waiting for an answer. With
// five days and index 2 current, day 3 becomes current and can be taken, and the countdown
// restarts.
void DailyRewards::nextDay() {
    protocol::addStarBaseAction(kUpdateDailyRewardsAction, nullptr, 0);
    protocol::flushActions(false);
    if (mCurrentDay < 0 || static_cast<uint32_t>(mCurrentDay) >= mDays.size()) return;
    Day& current = mDays[static_cast<uint32_t>(mCurrentDay)];
    current.isCurrent = false;
    // An unclaimed day is left behind just like a taken one. In another state, or at the end of
    // the list, the index stays.
    if ((current.state == dsCanTake || current.state == dsTaken) && mCurrentDay + 1 < static_cast<int32_t>(mDays.size()))
        ++mCurrentDay;
    Day& next = mDays[static_cast<uint32_t>(mCurrentDay)];
    next.isCurrent = true;
    next.state = dsCanTake;
    mRemainingTime = updateTime();
}

void DailyRewards::requestDailyRewards() {
    // One request at a time: the handle is the only mark by which onEvent knows its answer.
    if (mDailyRewardsRequestHandle != GS_HANDLE_INVALID) return;
    // Queued actions go out first, so the claim of the last day is sent ahead of the request for
    // the cycle that follows it.
    protocol::flushActions(false);
    mDailyRewardsRequestHandle = GSProtocol::makeRequest(kRequestPath, KeyValues(), profile::getGameAPIQueue());
    // The handle stays invalid and nothing is subscribed, so a later call can try again.
    if (mDailyRewardsRequestHandle == GS_HANDLE_INVALID) {
        ZEV_ASSERT(mDailyRewardsRequestHandle != 0);
        ZEV_LOG_ERROR("requestDailyRewards():error in request \"%s\".\n", kRequestPath);
        return;
    }
    event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
}

void DailyRewards::cancelRequest() {
    GSRequest* pending = mDailyRewardsRequestHandle;
    // Cleared before the cancel, so a finished event raised during it no longer matches in
    // onEvent.
    mDailyRewardsRequestHandle = GS_HANDLE_INVALID;
    if (!pending) return;
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    GSProtocol::cancelRequest(pending);
}

void DailyRewards::onEvent(unsigned char event, void* data) {
    auto* response = static_cast<GSProtocol::Response*>(data);
    // The event is raised for other requests too; only the one with the stored handle is handled
    // here.
    if (event != EVENT_GS_REQUEST_FINISHED || !response || mDailyRewardsRequestHandle == GS_HANDLE_INVALID ||
        response->request != mDailyRewardsRequestHandle)
        return;
    // Released before the outcome is looked at, so a failed request doesn't block the next one,
    // and neither does a listener called by load.
    mDailyRewardsRequestHandle = GS_HANDLE_INVALID;
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    if (response->status != GSProtocol::Response::sCompleted || response->errorCode != 0) {
        ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is "
                     "mDailyRewardsRequestHandle.\n");
        // The days and the countdown stay as they are.
        return;
    }
    game_logic::daily_rewards::DailyRewards answer;
    if (!answer.ParseFromArray(response->data, static_cast<int>(response->dataSize))) {
        // A broken answer leaves the cycle as it was.
        ZEV_LOG_ERROR("onEvent(EVENT_GS_REQUEST_FINISHED):the daily rewards answer can't be parsed, the cycle is "
                      "kept.\n");
        return;
    }
    loadFromAnswer(answer);
}

}  // namespace gameAPI
