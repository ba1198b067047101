#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/Duel/DuelState.h"

struct GSRequest;

namespace game_logic::pvp_duel {
class PlayerDuelInfo;
}
namespace GSProtocol {
struct Response;
}

namespace gameAPI {

// A player's duel counters, the current duel, the history of past duels and the four duel requests (state,
// history, search, clear), each sent at most once at a time.
class DuelInfo : public event::Listener, public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxHistory = 24;

    DuelInfo() = default;
    DuelInfo(const DuelInfo&) = delete;
    DuelInfo& operator=(const DuelInfo&) = delete;
    virtual ~DuelInfo();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // The counters of the player's record; the first load subscribes to the request answers.
    bool load(const game_logic::pvp_duel::PlayerDuelInfo& info);
    void setCurrentDuelStatus(int32_t status);

    bool isValid() const { return mLoaded; }
    uint32_t getRank() const { return mRank; }
    uint32_t getCurrentWins() const { return mCurrentWins; }
    uint32_t getTotalWins() const { return mTotalWins; }
    uint32_t getWinsStreak() const { return mWinsStreak; }
    uint32_t getLoses() const { return mLoses; }
    DuelState* getCurrentDuelState() { return &mCurrentDuelState; }
    bool isHistoryLoaded() const { return mHistoryLoaded; }
    int32_t getDuelHistoryNum() const { return mDuelHistory ? static_cast<int32_t>(mDuelHistory->size()) : 0; }
    // Null with an assertion outside the list.
    DuelState* getDuelHistory(int32_t index);
    int32_t getCurrentDuelStatus() const { return mCurrentDuelStatus; }

    void requestCurrentDuelState();
    void requestDuelHistory();
    void requestSearch();
    void requestClear();
    // Claims the current duel's reward; with none on a finished duel, clears the duel instead.
    void requestClaimReward();

    void onEvent(unsigned char event, void* data) override;

private:
    enum RequestKind : int32_t { rkState = 0, rkHistory, rkSearch, rkClear, numRequestKinds };

    void subscribe();
    void makeRequest(RequestKind kind);
    void onStateAnswer(const GSProtocol::Response& response, bool search);
    void onHistoryAnswer(const GSProtocol::Response& response);
    void onClearAnswer(const GSProtocol::Response& response);

    bool mLoaded = false;
    uint32_t mRank = 0;
    uint32_t mCurrentWins = 0;
    uint32_t mTotalWins = 0;
    uint32_t mWinsStreak = 0;
    uint32_t mLoses = 0;
    DuelState mCurrentDuelState;
    // Made by the first history answer: most players' records never ask for one. Entries keep their places
    // from answer to answer, and with them the script handles pushed for them.
    std::unique_ptr<SimpleArray<DuelState, kMaxHistory>> mDuelHistory;
    bool mHistoryLoaded = false;
    int32_t mCurrentDuelStatus = DuelState::numDuelStatus;
    GSRequest* mHandles[numRequestKinds] = {};
    bool mSubscribed = false;
};

}  // namespace gameAPI
