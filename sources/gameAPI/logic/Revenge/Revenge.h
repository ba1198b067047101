#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {

class StarBase;

// The revenge the server offers after the own base was attacked: what the own base's answer says about the
// attacker and the two matches. Whether it is active, its timing, the trophies per result and the result so far
// are kept for the program, from one star base to the next.
class Revenge {
public:
    static constexpr int32_t kMaxResult = 3;

    explicit Revenge(StarBase* starBase);
    Revenge(const Revenge&) = delete;
    Revenge& operator=(const Revenge&) = delete;

    // Own mode only; false (the kept values unchanged) without a revenge or while its unlock is locked.
    bool load(const game_logic::profile_data::ProfileData& info);

    bool isLoaded() const { return mLoaded; }
    MatchLog* getBestMatchLog() const { return mBestMatchLog.get(); }
    MatchLog* getHasBeenAttackedMatchLog() const { return mHasBeenAttackedMatchLog.get(); }
    uint32_t getNumNewLogs() const { return mNumNewLogs; }
    const std::string& getAttackPlayerName() const { return mAttackPlayerName; }
    uint32_t getAttackPlayerLevel() const { return mAttackPlayerLevel; }
    PlayerRank& getAttackPlayerRating() { return mAttackPlayerRating; }

    // The kept values.
    static bool isActive();
    static bool isTutorial();
    static int64_t getFinishTime();
    static uint32_t getDurationTime();
    static uint32_t getCurrentResult();
    static const std::string& getCurrentMatchLogID();
    // Results 1 to 3; 0 for result 0, and 0 with an error log for any other.
    static uint32_t getAvaibleTrophies(int32_t result);
    // Results 0 to 3; any other is logged and ignored.
    static void updateCurrentResult(int32_t result);
    // Extends a revenge that has less than the bonus left; answers the seconds added.
    static uint32_t addBonusTime();
    static void abortRevenge();
    static void saveCurrentMatchLogID(const char* id);
    // Back to the values before any load.
    static void resetKept();

private:
    std::unique_ptr<MatchLog> mBestMatchLog;
    std::unique_ptr<MatchLog> mHasBeenAttackedMatchLog;
    uint32_t mNumNewLogs = 0;
    bool mLoaded = false;
    std::string mAttackPlayerName;
    uint32_t mAttackPlayerLevel = 0;
    PlayerRank mAttackPlayerRating;
    StarBase* mStarBase;
};

}  // namespace gameAPI
