#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/logic/Ratings/PlayerRank.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::player_info {
class PlayerInfo;
}

namespace gameAPI {

class StarBase;

// The public record of one player: name, country, experience, rank, trophies, crystals, antimatter,
// resources and capacities, with the player's unlocks and rating.
class PlayerInfo {
public:
    // loggedInPlayer: the record of the player who runs the game (the own base's player).
    PlayerInfo(StarBase* starBase, bool loggedInPlayer) : mStarBase(starBase), mLoggedInPlayer(loggedInPlayer) {}

    bool load(const game_logic::player_info::PlayerInfo& info);

    const char* getName() const { return mName.c_str(); }
    const char* getCountryCode() const { return mCountryCode.c_str(); }
    bool setCountryCode(const char* countryCode);
    int32_t getCrystals() const { return mCrystals; }
    void setCrystals(int32_t crystals) { mCrystals = crystals; }
    int32_t getAntimatter() const { return mAntimatter; }
    void setAntimatter(int32_t antimatter) { mAntimatter = antimatter; }
    int32_t getExperience() const { return mExperience; }
    void setExperience(int32_t experience) { mExperience = experience; }
    int32_t getRank() const { return mRank; }
    void setRank(int32_t rank) { mRank = rank; }
    int32_t getTrophies() const { return mTrophies; }
    int32_t getResource(resources::ResourceType type) const;
    int32_t getCapacity(resources::ResourceType type) const;
    int32_t getForceUnitCounter() const { return mForceUnitCounter; }
    void setForceUnitCounter(int32_t v);

    Unlocks& getUnlocks() { return mUnlocks; }
    const Unlocks& getUnlocks() const { return mUnlocks; }
    PlayerRank& getPlayerRank() { return mPlayerRank; }

private:
    StarBase* mStarBase;
    bool mLoggedInPlayer;
    SimpleString<64> mName;
    SimpleString<3> mCountryCode;
    int32_t mExperience = 0;
    int32_t mRank = 0;
    int32_t mTrophies = 0;
    int32_t mCrystals = 0;
    int32_t mAntimatter = 0;
    int32_t mResources[resources::numResourceTypes] = {};
    int32_t mCapacities[resources::numResourceTypes] = {};
    int32_t mForceUnitCounter = 0;
    Unlocks mUnlocks;
    PlayerRank mPlayerRank;
};

}  // namespace gameAPI
