#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerReward.h"

namespace game_logic::pvp_duel {
class DuelStateInfo;
}

namespace gameAPI {

// One duel as the server describes it: participants, configuration, the reward announced and the reward won.
// A plain value record; the history keeps copies.
class DuelState : public lifetime::LiveObject {
public:
    enum DuelStatus : int32_t { dsNo = 0, dsStarted, dsFinished, numDuelStatus };

    static constexpr uint32_t kMaxPlayers = 4;
    static constexpr uint32_t kMaxRequiredUnits = 6;
    static constexpr uint32_t kMaxText = 63;
    // Fallbacks of an empty reward summary and of a bad required-unit index.
    static constexpr int32_t kNoModuleType = 35;
    static constexpr int32_t kNoModuleTier = 3;
    static constexpr int32_t kNoMiniBoostKind = 7;
    static constexpr int32_t kNoUnitType = 10;

    using Text = SimpleString<kMaxText + 1>;

    struct Player {
        Text mId;
        Text mName;
        Text mCorporationId;
        Text mCorporationName;
        Text mCountry;
        uint32_t mOpponentWins = 0;
        uint32_t mWins = 0;
        uint32_t mLoses = 0;
        uint32_t mStreak = 0;
        uint32_t mMatchId = 0;
        uint32_t mFinishTimestamp = 0;
        uint32_t mDestroyPercent = 0;
        bool mIsWinner = false;
        bool mIsLooser = false;
        bool mGoldNick = false;
    };

    struct RewardSummary {
        uint32_t mCrystals = 0;
        uint32_t mAntimatter = 0;
        uint32_t mSpeedup = 0;
        bool mIsModule = false;
        int32_t mModuleType = kNoModuleType;
        int32_t mModuleTier = kNoModuleTier;
        uint32_t mModuleLevel = 0;
        uint32_t mMedals = 0;
        int32_t mMiniBoostKind = kNoMiniBoostKind;
        int32_t mMiniBoostTarget = -1;
    };

    struct RequiredUnit {
        int32_t mType = kNoUnitType;
        uint32_t mLevel = 0;
    };

    // Protocol status 1, 4, 5 to dsNo, dsStarted, dsFinished; anything else is a broken invariant read as dsNo.
    static DuelStatus fromProto(int32_t status);

    // Fills the record from the message; a finished duel's result is added to its own and other player.
    bool load(const game_logic::pvp_duel::DuelStateInfo& info);
    // Values of numDuelStatus or more are reported and stored all the same.
    void setStatus(int32_t status);

    bool isValid() const { return mIsValid; }
    int32_t getStatus() const { return mStatus; }
    uint32_t getRank() const { return mRank; }
    uint32_t getFinishTimestamp() const { return mFinishTimestamp; }
    bool isFake() const { return mIsFake; }
    bool havePlayersChanged() const { return mPlayersChanged; }
    int32_t getPlayersNum() const { return static_cast<int32_t>(mPlayers.size()); }
    // The first participant with the id; null when none.
    const Player* findPlayer(const char* id) const;

    const char* getPlayerId(int32_t index) const;
    const char* getPlayerName(int32_t index) const;
    const char* getPlayerCorporationId(int32_t index) const;
    const char* getPlayerCorporationName(int32_t index) const;
    const char* getPlayerCountry(int32_t index) const;
    uint32_t getPlayerFinishTimestamp(int32_t index) const;
    uint32_t getPlayerDestroyPercent(int32_t index) const;
    bool getPlayerIsWinner(int32_t index) const;
    bool getPlayerIsLooser(int32_t index) const;
    bool getPlayerGoldNick(int32_t index) const;
    uint32_t getPlayerOpponentWins(int32_t index) const;
    uint32_t getPlayerWins(int32_t index) const;
    uint32_t getPlayerLoses(int32_t index) const;
    uint32_t getPlayerStreak(int32_t index) const;
    uint32_t getPlayerMatchId(int32_t index) const;

    uint32_t getPriceCrystal() const { return mPriceCrystal; }
    uint32_t getWinToNextLevel() const { return mWinToNextLevel; }
    uint32_t getUpdatePeriodState() const { return mUpdatePeriodState; }
    const RewardSummary& getConfigReward() const { return mConfigReward; }
    const RewardSummary& getRealReward() const { return mRealReward; }
    // The won reward with its id and claim state.
    PlayerReward& getReward() { return mReward; }

    int32_t getRequiredUnitsNum() const { return static_cast<int32_t>(mRequiredUnits.size()); }
    int32_t getRequiredUnitType(int32_t index) const;
    uint32_t getRequiredUnitLevel(int32_t index) const;

private:
    const Player* playerAt(int32_t index) const;
    const RequiredUnit* requiredUnitAt(int32_t index) const;
    void loadPlayers(const game_logic::pvp_duel::DuelStateInfo& info, const Text& selfId);
    void loadRealReward();
    void applyResult(const Text& selfId);

    int32_t mStatus = numDuelStatus;
    SimpleArray<Player, kMaxPlayers> mPlayers;
    uint32_t mRank = 0;
    uint32_t mFinishTimestamp = 0;
    uint32_t mPriceCrystal = 0;
    uint32_t mWinToNextLevel = 0;
    uint32_t mUpdatePeriodState = 0;
    RewardSummary mConfigReward;
    RewardSummary mRealReward;
    SimpleArray<RequiredUnit, kMaxRequiredUnits> mRequiredUnits;
    bool mIsValid = false;
    bool mIsFake = false;
    bool mPlayersChanged = false;
    PlayerReward mReward;
};

}  // namespace gameAPI
