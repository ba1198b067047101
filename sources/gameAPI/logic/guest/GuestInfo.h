#pragma once

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"

namespace game_logic::profile_data {
class GuestModeData;
}

namespace gameAPI {

class StarBase;

// The visited player of a guest visit.
class GuestInfo {
public:
    explicit GuestInfo(StarBase* starBase) : mStarBase(starBase), mPlayerInfo(nullptr, false) {}

    // Guest mode only.
    bool load(const game_logic::profile_data::GuestModeData* info);
    PlayerInfo& getPlayerInfo() { return mPlayerInfo; }

private:
    StarBase* mStarBase;
    PlayerInfo mPlayerInfo;
};

}  // namespace gameAPI
