#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace game_logic::quests {
class Quest;
}

namespace gameAPI {

class StarBase;

// One quest of the own base: its task and target from the "quests" document, its progress and flags from the
// profile, its rewards, and an optional content archive downloaded on demand.
class Quest : public event::Listener, public lifetime::LiveObject {
public:
    enum ActionType : int32_t {
        atBuildingBuild = 0,
        atBuildingUpgrade,
        atUnitResearch,
        atUnitProduction,
        atJoinCorp,
        atCorpWar,
        atCorpWin,
        atStarPortCapacity,
        atEnterLeague,
        atManual,
        numActionTypes,
    };
    enum ContentState : int32_t { csNotLoaded = 0, csLoaded, csDownloading };
    static constexpr size_t kMaxName = 31;

    Quest() = default;
    Quest(const Quest& other);
    Quest& operator=(const Quest&) = delete;
    virtual ~Quest();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

    // False when the message, the star base, the configuration entry, the action or the target is missing.
    bool load(const game_logic::quests::Quest* info, StarBase* starBase);

    const std::string& getName() const { return mName; }
    const std::string& getGroup() const { return mGroup; }
    const std::string& getStartCondition() const { return mStartCondition; }
    int32_t getActionType() const { return mActionType; }
    int32_t getTargetBuildingType() const { return mTargetBuildingType; }
    int32_t getTargetUnitType() const { return mTargetUnitType; }
    int32_t getTargetLevel() const { return mTargetLevel; }
    int32_t getTargetCount() const { return mTargetCount; }
    int32_t getProgress() const { return mProgress; }
    int32_t getRewardTitan() const { return mRewardTitan; }
    int32_t getRewardEnergy() const { return mRewardEnergy; }
    int32_t getRewardCrystals() const { return mRewardCrystals; }
    bool getRewardIsModule() const { return mRewardIsModule; }
    int32_t getRewardModuleType() const { return mRewardModuleType; }
    int32_t getRewardModuleLevel() const { return mRewardModuleLevel; }
    int32_t getRewardModuleTier() const { return mRewardModuleTier; }
    bool isActive() const { return mIsActive; }
    void setActive(bool active) { mIsActive = active; }
    bool isActionCompleted() const { return mActionCompleted; }
    bool isActionFailed() const { return mActionFailed; }
    bool isRewardClaimed() const { return mRewardClaimed; }
    bool isDownloadable() const { return mDownloadable; }
    int32_t getContentState() const { return mContentState; }

    // Progress from the base for the quest's action type (not for a completed quest).
    void updateProgress();
    void addProgress(int32_t amount) { mProgress += amount; }
    bool canClaimReward() const;
    bool claimReward();

    // Quests the scripts drive themselves.
    void setProgressForManual(int32_t value);
    void setCompleteManual();
    void setFailedManual();

    // The content archive: opened when present, else its download is started.
    bool isResourcesLoaded();
    void startDownloadResources();
    void onEvent(unsigned char event, void* data) override;

private:
    bool loadConfiguration();
    void complete();
    void fail();
    void notifyCompleted();
    std::string contentName() const;
    void endDownloadEvents();

    StarBase* mStarBase = nullptr;
    bool mIsActive = false;
    std::string mName;
    std::string mGroup;
    int32_t mActionType = numActionTypes;
    int32_t mTargetBuildingType = 36;
    int32_t mTargetUnitType = 10;
    int32_t mTargetLevel = 0;
    int32_t mTargetCount = 0;
    int32_t mProgress = 0;
    int32_t mRewardTitan = 0;
    int32_t mRewardEnergy = 0;
    int32_t mRewardCrystals = 0;
    bool mRewardIsModule = false;
    int32_t mRewardModuleType = 35;
    int32_t mRewardModuleLevel = 0;
    int32_t mRewardModuleTier = 3;
    bool mActionCompleted = false;
    bool mActionFailed = false;
    bool mRewardClaimed = false;
    int32_t mContentState = csNotLoaded;
    int32_t mTargetStarPortCapacity = 0;
    bool mDownloadable = false;
    std::string mStartCondition;
};

}  // namespace gameAPI
