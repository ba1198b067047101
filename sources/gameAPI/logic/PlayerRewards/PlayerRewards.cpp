/*
 * Keeps a base's two reward lists and carries out claims on them. Profile data fills the NEW list
 * directly, while the EVENTS list is filled by a request whose answer comes back through onEvent()
 * and is merged by mergeEvents(). A single handle marks the pending request and ties the answer to
 * it. Claims go through applyReward(), which treats the lists differently: a NEW record is taken
 * out, an EVENTS record stays and is marked.
 */
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewards.h"

#include <algorithm>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/rewards.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

namespace {

namespace rewards = game_logic::rewards;

constexpr const char* kListPath = "/proto_gs_api/star_base/rewards/player_rewards";

// Tutorial and cargo rewards come after every other kind, in this order.
int32_t priorityOf(int32_t eventType) {
    // A lower number comes first, and a kind not named here ranks with the ordinary rewards.
    switch (eventType) {
        case rewards::LEAGUE_TUTORIAL: return 1;
        case rewards::WAR_TUTORIAL: return 2;
        case rewards::VALUABLE_CARGO: return 3;
        default: return 0;
    }
}

bool hidesRewards(int32_t eventType) {
    return eventType == rewards::WAR_REWARD || eventType == rewards::TOURNAMENT_REWARD ||
           eventType == rewards::LEAGUE_REWARD;
}

}  // namespace

PlayerRewards::PlayerRewards(StarBase* starBase) : mStarBase(starBase) {
    ZEV_ASSERT(mStarBase);
    event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
}

PlayerRewards::~PlayerRewards() { leaveBase(); }

// May run twice, once by call and once from the destructor: the second time the handle is already
// null, so nothing is cancelled again.
void PlayerRewards::leaveBase() {
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    // The list asked for comes to no base.
    GSRequest* pending = mListHandle;
    // Emptied before the cancel, so nothing reached through that call finds the request still
    // pending.
    mListHandle = nullptr;
    if (pending) GSProtocol::cancelRequest(pending);
}

void PlayerRewards::setPlayerSee(const game_logic::profile_data::ProfileData& info) {
    // An empty list of rewards not yet applied counts as seen; a single war, tournament or league
    // entry is enough to make it unseen.
    mPlayerSee = std::none_of(info.not_applied_rewards().begin(), info.not_applied_rewards().end(), hidesRewards);
}

void PlayerRewards::loadFromProfile(const game_logic::profile_data::ProfileData& info) {
    // Appends to the list without clearing it first.
    for (const rewards::PlayerReward& reward : info.player_rewards()) mNewList.emplace_back().load(reward);
    // The sort is stable, so rewards of equal priority keep the server's order. WAR_TUTORIAL,
    // COMPENSATION, LEAGUE_TUTORIAL becomes COMPENSATION, LEAGUE_TUTORIAL, WAR_TUTORIAL.
    std::stable_sort(mNewList.begin(), mNewList.end(), [](const PlayerReward& a, const PlayerReward& b) {
        return priorityOf(a.getEventType()) < priorityOf(b.getEventType());
    });
}

bool PlayerRewards::loadEventsRewardsList(int32_t eventType) {
    if (mListHandle) return true;
    KeyValues args;
    const uint32_t value = static_cast<uint32_t>(eventType);
    // Written lowest byte first by shifts, whatever the byte order of the machine: 258 becomes 2,
    // 1, 0, 0.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    addKeyValueData(args, "event_type", bytes, sizeof(bytes));
    mListHandle = protocol::makeRequest(kListPath, args, GSProtocol::getDefaultQueue());
    // The handle stays null after a failure, so a later call can try again.
    if (!mListHandle) {
        ZEV_LOG_WARNING("mListHandle == GS_HANDLE_INVALID.\n");
        return false;
    }
    return true;
}

void PlayerRewards::onEvent(unsigned char event, void* data) {
    auto* response = static_cast<GSProtocol::Response*>(data);
    // Lets through only the answer to this object's own request. The handle is tested for null
    // first, so a response without a request cannot match an idle object.
    if (event != EVENT_GS_REQUEST_FINISHED || !response || !mListHandle || response->request != mListHandle) return;
    // Cleared before the listener is told, so a listener may ask for the next list from its
    // callback.
    mListHandle = nullptr;
    // Counts as failed until mergeEvents() reaches its end.
    mLastAnswerLoaded = false;
    if (response->status != GSProtocol::Response::sCompleted || response->errorCode != 0) {
        ZEV_LOG_WARNING("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is mListHandle.\n");
    } else {
        mergeEvents(response->data, response->dataSize);
    }
    // The listener hears of failed answers too, and tells them apart by the flag.
    if (GameAPIEventHandler* listener = mStarBase->getListener()) {
        listener->onRewardsLoaded(mLastAnswerLoaded);
        listener->onAllRewardsLoaded();
    }
}

void PlayerRewards::mergeEvents(const void* data, uint32_t size) {
    rewards::PlayerRewards answer;
    // An unreadable answer leaves the EVENTS list as it was and the outcome false.
    if (!answer.ParseFromArray(data, static_cast<int>(size))) {
        ZEV_LOG_WARNING("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is mListHandle.\n");
        return;
    }
    ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):rewards is ok: count - %d.\n", answer.rewards_size());
    for (const rewards::PlayerReward& reward : answer.rewards()) {
        bool known = false;
        for (PlayerReward& record : mEventsList) {
            if (record.getId() != static_cast<int32_t>(reward.id())) continue;
            // A known record takes only the claim state from the answer; its items and details
            // stay as first loaded.
            record.setClaimed(reward.claimed());
            known = true;
        }
        // Added only after the search loop has ended, since growing the vector would break its
        // iteration. An id repeated within one answer finds the record just added.
        if (!known) mEventsList.emplace_back().load(reward);
    }
    mLastAnswerLoaded = true;
}

// With no event rewards loaded, only the profile's flag decides. One unclaimed event reward is
// enough for false.
bool PlayerRewards::isPlayerSee() const {
    return mPlayerSee &&
           std::all_of(mEventsList.begin(), mEventsList.end(), [](const PlayerReward& r) { return r.isClaimed(); });
}

std::vector<PlayerReward>* PlayerRewards::listOf(int32_t list) {
    if (list == ltNew) return &mNewList;
    if (list == ltEvents) return &mEventsList;
    return nullptr;
}

int32_t PlayerRewards::getCount(int32_t list) const {
    // The cast only lets this method share listOf(); nothing is changed through the pointer.
    const std::vector<PlayerReward>* rewards = const_cast<PlayerRewards*>(this)->listOf(list);
    return rewards ? static_cast<int32_t>(rewards->size()) : 0;
}

// The pointer leads into the vector, so it must not be kept across a load, a merge or a claim,
// which can move the records.
PlayerReward* PlayerRewards::getReward(int32_t list, int32_t index) {
    std::vector<PlayerReward>* rewards = listOf(list);
    if (!rewards || index < 0 || index >= static_cast<int32_t>(rewards->size())) return nullptr;
    return &(*rewards)[static_cast<size_t>(index)];
}

const PlayerReward* PlayerRewards::getReward(int32_t list, int32_t index) const {
    return const_cast<PlayerRewards*>(this)->getReward(list, index);
}

void PlayerRewards::applyReward(int32_t list, int32_t index) {
    PlayerReward* reward = getReward(list, index);
    if (!reward) return;
    if (list == ltEvents) {
        reward->apply(*mStarBase);
        return;
    }
    // A NEW record leaves its list before it pays: the scripts told of its items may claim the others. One that
    // a base not the player's own refused, before anything is told, stays to be claimed at home.
    PlayerReward taken = std::move(*reward);
    // From here the record lives only in the local copy, and the pointer found above must not be
    // used again.
    mNewList.erase(mNewList.begin() + index);
    taken.apply(*mStarBase);
    // Tests the claim flag and not the result of apply(): a record that arrived already claimed is
    // refused too, but does not come back. A record refused by the base returns to its old index,
    // which still fits because nothing was told to the scripts.
    if (!taken.isClaimed()) mNewList.insert(mNewList.begin() + index, std::move(taken));
}

int32_t PlayerRewards::getChipsCount(int32_t list, int32_t index, int32_t tier) const {
    const PlayerReward* reward = getReward(list, index);
    return reward ? reward->getChipsCount(tier) : 0;
}

int32_t PlayerRewards::getChipsModulesCount(int32_t list, int32_t index, int32_t tier) const {
    const PlayerReward* reward = getReward(list, index);
    return reward ? reward->getChipsModulesCount(tier) : 0;
}

}  // namespace gameAPI
