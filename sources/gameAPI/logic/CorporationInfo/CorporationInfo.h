#pragma once

#include <cstdint>
#include <string>

namespace game_logic::profile_data {
class CorporationInfo;
}

namespace gameAPI {

// The player's corporation and the bonuses its level gives.
class CorporationInfo {
public:
    bool load(const game_logic::profile_data::CorporationInfo& info);
    bool isInCorporation() const { return mLoaded; }
    int32_t getLevel() const { return mLevel; }

    // 1 + "builds_defense" / 100 of the level's bonuses, at least 1; 1 without a corporation.
    double getBuildingsDefenseCoef() const;
    // 1 + "builds_attack" / 100 of the level's bonuses, without a lower bound.
    double getBuildingsAttackCoef() const;
    float getTitanMiningCoef() const;
    float getEnergyMiningCoef() const;
    // Army places every star port gains.
    int32_t getPlayerCapacityBonus() const { return getBonus("add_capacity"); }

private:
    // A bonus of the corporation's level in percent; 0 without a corporation.
    int32_t getBonus(const char* key) const;

    bool mLoaded = false;
    std::string mId;
    int32_t mLevel = 0;
};

}  // namespace gameAPI
