/*
 * Sends the duel requests and turns their answers into counters, the current duel and the history.
 * A request method goes through makeRequest, which keeps the handle in the slot of its kind;
 * onEvent finds the slot by that handle, frees it and passes the answer to the handler for the
 * kind. A state or search answer also reports missions and updates the win counters, and a
 * successful clear asks for the state again. leaveBase cancels what is pending and ends the
 * subscription.
 */
#include "sources/gameAPI/logic/Duel/DuelInfo.h"

#include <algorithm>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/pvp_duel.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

// makeRequest uses the path to send, and the two texts only when no handle comes back.
struct RequestInfo {
    const char* path;
    const char* handleAssertion;
    const char* errorLine;
};

// By request kind: state, history, search, clear.
constexpr RequestInfo kRequests[] = {
    {"proto_gs_api/pvp_duel/state", "mCurrentDuelStateHandle != 0",
     "requestCurrentDuelState():error in request \"/proto_gs_api/pvp_duel/state\".\n"},
    {"proto_gs_api/pvp_duel/history", "mDuelHistoryHandle != 0",
     "requestDuelHistory():error in request \"/proto_gs_api/pvp_duel/history\".\n"},
    {"proto_gs_api/pvp_duel/search", "mSearchHandle != 0",
     "requestSearch():error in request \"/proto_gs_api/pvp_duel/search\".\n"},
    {"proto_gs_api/pvp_duel/clear", "mClearHandle != 0",
     "requestClear():error in request \"/proto_gs_api/pvp_duel/clear\".\n"},
};

// A server error arrives completed with its code; it loads nothing either.
bool completed(const GSProtocol::Response& response) {
    return response.status == GSProtocol::Response::sCompleted && response.errorCode == 0;
}

}  // namespace

DuelInfo::~DuelInfo() { leaveBase(); }

void DuelInfo::leaveBase() {
    // Its handles answer gone from now on.
    endLife();
    mCurrentDuelState.endLife();
    // The flag and the emptied slots let this part run again from the destructor without a second
    // unsubscribe or cancel.
    if (mSubscribed) event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    mSubscribed = false;
    for (GSRequest*& pending : mHandles) {
        if (pending) GSProtocol::cancelRequest(pending);
        pending = nullptr;
    }
}

void DuelInfo::subscribe() {
    // Both load and makeRequest come through here, and the flag keeps it to one subscription, so
    // an answer is not delivered twice.
    if (mSubscribed) return;
    mSubscribed = true;
    event::subscribe(EVENT_GS_REQUEST_FINISHED, this);
}

bool DuelInfo::load(const game_logic::pvp_duel::PlayerDuelInfo& info) {
    // Meant to run once per record; a second load trips the assertion.
    ZEV_ASSERT(!mLoaded);
    mRank = info.rank();
    mCurrentWins = info.current_wins();
    mTotalWins = info.total_wins();
    mWinsStreak = info.wins_streak();
    mLoses = info.loses();
    subscribe();
    mLoaded = true;
    return true;
}

void DuelInfo::setCurrentDuelStatus(int32_t status) {
    // The status is held here and in the duel state, and both are set together so they don't drift
    // apart.
    mCurrentDuelStatus = status;
    mCurrentDuelState.setStatus(status);
}

DuelState* DuelInfo::getDuelHistory(int32_t index) {
    // getDuelHistoryNum is 0 while no history exists, so the list is dereferenced only once it has
    // been made.
    if (index >= 0 && index < getDuelHistoryNum()) return &(*mDuelHistory)[static_cast<uint32_t>(index)];
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mDuelHistory.size()");
    return nullptr;
}

void DuelInfo::requestCurrentDuelState() { makeRequest(rkState); }
void DuelInfo::requestDuelHistory() { makeRequest(rkHistory); }
void DuelInfo::requestSearch() { makeRequest(rkSearch); }
void DuelInfo::requestClear() { makeRequest(rkClear); }

void DuelInfo::makeRequest(RequestKind kind) {
    // While a request of this kind is pending, further calls do nothing; the answer empties the
    // slot and allows the next one.
    if (mHandles[kind]) return;
    // A record the profile did not load still hears the answers of its own requests.
    subscribe();
    // The kind is the row number, so the table must keep the order of RequestKind: rkSearch is 2
    // and takes the third row.
    const RequestInfo& info = kRequests[kind];
    mHandles[kind] = GSProtocol::makeRequest(info.path, KeyValues(), GSProtocol::getDefaultQueue());
    // On failure the slot stays null, so a later call can try again.
    if (mHandles[kind]) return;
    __zev_assert(__FILE__, __LINE__, info.handleAssertion);
    ZEV_LOG_INFO("%s", info.errorLine);
}

void DuelInfo::requestClaimReward() {
    PlayerReward& reward = mCurrentDuelState.getReward();
    // An id of 0 or more means there is a reward to claim; a negative one leads to the clearing
    // branch below.
    if (reward.getId() >= 0) {
        StarBase* base = profile::getStarBase();
        if (!base) return;
        const bool claimed = reward.apply(*base);
        // Runs whether or not the claim was accepted, ahead of the early return.
        protocol::flushActions(false);
        // A reward that refused the claim counts for no mission.
        if (!claimed) return;
        base->getMissions().onAction(Missions::dmDuelVictory, 0);
        base->getMissions().onAction(Missions::dmDuelParticipate, 0);
        return;
    }
    if (mCurrentDuelState.getStatus() == DuelState::dsFinished) {
        ZEV_LOG_WARNING("Duel state has claimed reward and status finished, clearing it...\n");
        requestClear();
    }
}

void DuelInfo::onEvent(unsigned char event, void* data) {
    const auto* response = static_cast<const GSProtocol::Response*>(data);
    // An answer without a request is dropped first, because its null would match an empty slot.
    if (event != EVENT_GS_REQUEST_FINISHED || !response || !response->request) return;
    int32_t kind = 0;
    while (kind < numRequestKinds && mHandles[kind] != response->request) ++kind;
    // The answer belongs to a request this record did not make, or to one it has cancelled.
    if (kind == numRequestKinds) return;
    // Freed before the handler runs, because a listener called from there may send the same kind
    // again. Clearing it afterwards would block that request or lose its handle.
    mHandles[kind] = nullptr;
    switch (kind) {
        case rkState:
        case rkSearch: onStateAnswer(*response, kind == rkSearch); break;
        case rkHistory: onHistoryAnswer(*response); break;
        default: onClearAnswer(*response); break;
    }
}

void DuelInfo::onStateAnswer(const GSProtocol::Response& response, bool search) {
    if (!completed(response)) {
        ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is mDuelStateHandle.\n");
        return;
    }
    game_logic::pvp_duel::DuelStateInfo info;
    if (!info.ParseFromArray(response.data, static_cast<int>(response.dataSize))) {
        ZEV_LOG_INFO(
            "onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is mCurrentDuelStateHandle.\n");
        return;
    }
    mCurrentDuelState.load(info);
    // Copies the status just loaded into mCurrentDuelStatus, which the checks below read.
    setCurrentDuelStatus(mCurrentDuelState.getStatus());

    StarBase* base = profile::getStarBase();
    if (mCurrentDuelStatus == DuelState::dsFinished && base) base->getMissions().onAction(Missions::dmDuelVictory, 0);
    if (const DuelState::Player* own = base ? mCurrentDuelState.findPlayer(base->getPlayerId()) : nullptr) {
        // Current wins grow by as much as the total did: with 3 current and 10 total, an answer of
        // 12 gives 3 + 12 - 10 = 5. The sum is signed and 64 bits wide, so a total that fell, say
        // from 10 to 7 with 1 current win, gives -2 and is clamped to 0. mTotalWins may be
        // overwritten only after this.
        const int64_t grown = static_cast<int64_t>(mCurrentWins) + own->mWins - mTotalWins;
        mCurrentWins = static_cast<uint32_t>(std::clamp<int64_t>(grown, 0, UINT32_MAX));
        mTotalWins = own->mWins;
        mWinsStreak = own->mStreak;
        mLoses = own->mLoses;
    }
    const uint32_t price = mCurrentDuelState.getPriceCrystal();
    // Only the answer to a search charges the price. A plain state request can bring the same
    // started duel again and must not charge for it twice.
    if (search && base && mCurrentDuelStatus == DuelState::dsStarted && !mCurrentDuelState.isFake() && price > 0) {
        // A named local, so the operation stays alive until the block ends and spans the crystal
        // change.
        payments::Operation payment(*base, "duel price", payments::Kind::serverAnswer);
        // The price is capped before the sign flips, as a value such as 3000000000 does not fit a
        // signed 32-bit amount.
        base->addCrystals(-static_cast<int32_t>(std::min<uint32_t>(price, INT32_MAX)), "price_for_duel");
    }
    // Told last, so the listener sees the new counters and the crystals already charged.
    if (GameAPIEventHandler* listener = base ? base->getListener() : nullptr)
        listener->onCurrentDuelStateLoaded(mCurrentDuelState.havePlayersChanged());
}

void DuelInfo::onHistoryAnswer(const GSProtocol::Response& response) {
    // Both failure paths return before the list is touched, so an earlier history stays readable.
    if (!completed(response)) {
        ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is mDuelHistoryHandle.\n");
        return;
    }
    game_logic::pvp_duel::DuelHistory history;
    if (!history.ParseFromArray(response.data, static_cast<int>(response.dataSize))) {
        ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):error in ParseFromArray(), response is mDuelHistoryHandle.\n");
        return;
    }
    if (!mDuelHistory) mDuelHistory = std::make_unique<SimpleArray<DuelState, kMaxHistory>>();
    mDuelHistory->clear();
    for (const auto& duel : history.duels()) {
        // Duels beyond kMaxHistory are dropped: of 30 sent, the first 24 are kept.
        if (!mDuelHistory->canAdd()) break;
        DuelState entry;
        entry.load(duel);
        mDuelHistory->add(entry);
    }
    // Set for an empty answer too, which lets a caller tell no past duels from a history not yet
    // received.
    mHistoryLoaded = true;
    StarBase* base = profile::getStarBase();
    if (GameAPIEventHandler* listener = base ? base->getListener() : nullptr) listener->onDuelHistoryLoaded();
}

void DuelInfo::onClearAnswer(const GSProtocol::Response& response) {
    if (completed(response)) {
        // The state is fetched anew instead of being reset here, so the current duel stays as it
        // was until that answer arrives.
        requestCurrentDuelState();
        return;
    }
    ZEV_LOG_INFO("onEvent(EVENT_GS_REQUEST_FINISHED):response isn't completed, response is mClearHandle.\n");
}

}  // namespace gameAPI
