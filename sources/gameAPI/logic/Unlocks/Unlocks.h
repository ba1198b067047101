#pragma once

#include <cstdint>

namespace game_logic::player_info {
class PlayerInfo;
}

namespace gameAPI {
class StarBase;
}

// The state of each of the 16 unlockable features of one player.
class Unlocks {
public:
    enum Type : int32_t {
        MAIN = 1,
        QUESTS,
        MISSIONS,
        DAILY_REWARDS,
        MODULES,
        RATING,
        LEAGUE_ROUND,
        ANTIMATTER,
        REVENGE,
        CORPORATION,
        CORPORATION_PART2,
        CORPORATION_WAR,
        RAID,
        DUEL,
        EDITOR,
        HEROES,
        NUM,
    };
    enum State : int32_t {
        NOTLOADED = 0,
        LOCKED = 1,
        TUTORIAL = 2,
        OPENED = 3,
    };

    // The star base being built or loaded (null when it goes); forgets the cached current record.
    static void setCurrentStarBase(gameAPI::StarBase* starBase);

    // False for a missing record or a bad entry; the list then stays not loaded.
    bool load(const game_logic::player_info::PlayerInfo* info);
    int32_t getState(int32_t type) const;
    bool isStateLocked(int32_t type) const;
    // Opens the feature and queues "set_unlock_state".
    void openState(int32_t type);
    bool isLoaded() const { return mIsLoaded; }

private:
    int32_t mStates[NUM] = {};
    bool mIsLoaded = false;
    // The server's list was read and held nothing (an opponent's record has none): every state is NOTLOADED,
    // which is no missing list to warn about.
    bool mListEmpty = false;
};

// The unlocks of the player the current star base's mode shows.
Unlocks& getCurrentUnlocks();
