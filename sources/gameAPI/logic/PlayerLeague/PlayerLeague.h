#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"

namespace game_logic::player_info {
class PlayerInfo;
}

namespace gameAPI {

// A player's league (0 to the headquarters' highest level), the progress in it (0 to 100), whether the player
// has seen it, and the last league the server reported.
class PlayerLeague : public lifetime::LiveObject {
public:
    static constexpr int32_t minLeagueValue = 0;
    // The headquarters' highest level, read from the building rules at each use.
    static int32_t maxLeagueValue();

    // Clamps the league and the progress into their ranges; always true.
    bool load(const game_logic::player_info::PlayerInfo* info);
    // Marks the league seen and queues "on_new_league_see" with the progress.
    void setPlayerSee();
    // A higher league replaces the league (unseen, the scripts told); a league never falls. A valid progress
    // replaces the progress whatever the league did. Nothing is sent.
    void update(int32_t leagueId, int32_t leagueProgress);
    // One league up (and the last league with it) below the highest league.
    void raiseLeague();

    int32_t getLeagueId() const { return mLeagueId; }
    int32_t getLeagueProgress() const { return mLeagueProgress; }
    bool isPlayerSee() const { return mPlayerSee; }
    int32_t getLastLeagueId() const { return mLastLeagueId; }

private:
    int32_t mLeagueId = 0;
    int32_t mLeagueProgress = 0;
    bool mPlayerSee = false;
    int32_t mLastLeagueId = -1;
};

}  // namespace gameAPI
