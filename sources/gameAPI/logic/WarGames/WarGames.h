#pragma once

#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"

struct GSRequest;

namespace game_logic::pvp_duel_tournament {
class TournamentPlayerStateInfo;
class TournamentPlayerAttackInfo;
}
namespace GSProtocol {
struct Response;
}

namespace gameAPI {

class StarBase;

// The duel tournament of the star base: status and timers from the server's state answer, the scoreboard with
// each player's best and last attack, the reward summaries and the paid skip of the countdown.
class WarGames : public event::Listener, public lifetime::LiveObject {
public:
    enum WarGameStatus : int32_t {
        wgsInactive = 0,
        wgsStarted,
        wgsActive,
        wgsCountdown,
        wgsBuffering,
        wgsFinished,
        numWarGameStatus,
    };
    static constexpr uint32_t kMaxText = 127;
    static constexpr uint32_t kMaxRewardName = 63;
    static constexpr uint32_t kMaxRewards = 3;
    // The place of a player who is not on the scoreboard.
    static constexpr int32_t kNoPlace = INT32_MAX;

    using Text = SimpleString<kMaxText + 1>;

    // Handed to the scripts by pointer: a rebuilt scoreboard ends the handles of its old rows.
    struct AttackInfo : lifetime::LiveObject {
        uint32_t mDestroyPercent = 0;
        uint32_t mDestroyDuration = 0;
        Text mMatchId;

        uint32_t getDestroyPercent() const { return mDestroyPercent; }
        uint32_t getDestroyDuration() const { return mDestroyDuration; }
        const char* getMatchId() const { return mMatchId.c_str(); }
    };

    struct ScoreboardRow {
        Text mPlayerId;
        Text mPlayerName;
        Text mCorporationName;
        int32_t mRewardType = 0;
        AttackInfo mBestAttack;
        AttackInfo mLastAttack;
        bool mIsAttacking = false;
        bool mGoldNick = false;
    };

    struct RewardSummary {
        SimpleString<kMaxRewardName + 1> mName;
        uint32_t mCount = 0;
        uint32_t mTier = 0;
    };

    explicit WarGames(StarBase* starBase);
    WarGames(const WarGames&) = delete;
    WarGames& operator=(const WarGames&) = delete;
    virtual ~WarGames();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    int32_t getStatus() const { return mStatus; }
    uint32_t getFinishTimestamp() const { return mFinishTimestamp; }
    uint32_t getCountdownTimestamp() const { return mCountdownTimestamp; }
    const char* getCurrentPlayerName() const { return mCurrentPlayerName.c_str(); }
    const char* getCurrentPlayerId() const { return mCurrentPlayerId.c_str(); }
    const char* getCurrentPlayerCorporationName() const { return mCurrentPlayerCorporationName.c_str(); }
    bool getIsEvent() const { return mIsEvent; }
    int32_t getCrystalsReward() const { return mCrystalsReward; }
    uint32_t getMaxPlayersNum() const { return mMaxPlayersNum; }

    // Null outside the scoreboard.
    int32_t getScoreboardSize() const { return static_cast<int32_t>(mScoreboard.size()); }
    const ScoreboardRow* getRow(int32_t index) const;

    int32_t getRewardsCount() const { return static_cast<int32_t>(mRewards.size()); }
    // Null, with the assertion "index < mNumElems", outside the summaries.
    const RewardSummary* getReward(int32_t index) const;

    // The crystals the skip of the countdown costs now.
    int32_t getCrystalsNumForFinishCountdown() const;

    void requestCurrentState();
    // Only in wgsCountdown with the price affordable; the price is spent once the request is sent and given
    // back when its answer fails.
    void requestSkipCountdown();
    // Claims the tournament's reward on the base.
    void requestClaimReward();

    void onEvent(unsigned char event, void* data) override;

    // The player's own last attack and the show-in-HUD flag belong to the process, not to one base.
    static const AttackInfo& getLastAttack();
    static void setNeedShowInHUD(bool show);
    static bool isNeedShowInHUD();
    static void resetForTests();

private:
    void onStateAnswer(const GSProtocol::Response& response);
    void onSkipAnswer(const GSProtocol::Response& response);
    void loadState(const game_logic::pvp_duel_tournament::TournamentPlayerStateInfo& info);
    void loadRewards();
    void loadScoreboard(const game_logic::pvp_duel_tournament::TournamentPlayerStateInfo& info);
    int32_t findPlace() const;

    StarBase* mStarBase;
    std::vector<ScoreboardRow> mScoreboard;
    GSRequest* mStateHandle = nullptr;
    GSRequest* mHandle = nullptr;
    int32_t mSkipPaid = 0;
    int32_t mStatus = numWarGameStatus;
    uint32_t mFinishTimestamp = 0;
    uint32_t mCountdownTimestamp = 0;
    Text mCurrentPlayerName;
    Text mCurrentPlayerId;
    Text mCurrentPlayerCorporationName;
    SimpleArray<RewardSummary, kMaxRewards> mRewards;
    PlayerReward mReward;
    bool mIsEvent = false;
    int32_t mCrystalsReward = 0;
    uint32_t mEventSkipPrice = 0;
    uint32_t mMaxPlayersNum = 0;
};

}  // namespace gameAPI
