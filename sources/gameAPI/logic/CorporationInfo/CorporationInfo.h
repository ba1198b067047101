#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace game_logic::profile_data {
class CorporationInfo;
}

namespace gameAPI {

class StarBase;

// The corporation of a base's owner: its record, the bonuses of its level, the war reward tables and the
// corporation crystals, with the packs that sell them for the player's crystals.
class CorporationInfo : public lifetime::LiveObject {
public:
    explicit CorporationInfo(StarBase* starBase = nullptr) : mStarbase(starBase) {}
    CorporationInfo(const CorporationInfo&) = delete;
    CorporationInfo& operator=(const CorporationInfo&) = delete;

    // Id, name, level (0 read as 1, also the bonus level), trophies, position and war state.
    bool load(const game_logic::profile_data::CorporationInfo& info);
    bool isInCorporation() const { return !mCorporationId.empty(); }

    const char* getId() const { return mCorporationId.c_str(); }
    const char* getName() const { return mName.c_str(); }
    uint32_t getLevel() const { return mLevel; }
    uint32_t getExp() const { return mExp; }
    uint32_t getTrophies() const { return mTrophies; }
    const char* getPlayerPosition() const { return mPlayerPosition.c_str(); }
    bool isInWar() const { return mIsInWar; }
    int32_t getWarPoints() const { return mWarPoints; }
    int32_t getCorporationCrystals() const { return mCorporationCrystals; }

    // Own base only: the chat's "corpId" follows the id.
    void setId(const char* corporationId);
    void setName(const char* name);
    // 0 is stored as 1; the scripts are told and the star ports recount their capacity.
    void setLevel(uint32_t level);
    void setTrophies(uint32_t trophies) { mTrophies = trophies; }
    void setPlayerPosition(const char* playerPosition);
    void setIsInWar(bool inWar) { mIsInWar = inWar; }
    void setWarPoints(int32_t warPoints) { mWarPoints = warPoints; }
    // Own base only, 0 or more.
    void setExp(int32_t exp);
    void setCorporationCrystals(int32_t crystals);
    // Own base only: a balance never falls below 0 (the balance stays); the scripts hear the balance.
    void addCorporationCrystals(int32_t crystals);

    // Seconds until troops may be requested again, 0 once that time has passed.
    float getTimeToNextRequestTroopsAvailable() const;
    // The time read as a decimal integer; no digits give 0.
    void updateTimeToNextRequestTroopsFromString(const char* text);

    // Bonus row of the loaded level: 1 + "builds_defense" %, at least 1.
    double getBuildingsDefenseCoef() const;
    // Bonus row of the loaded level: 1 + "builds_attack" %, without a lower bound.
    double getBuildingsAttackCoef() const;
    // 1 outside a corporation, else 1 + the mining percentage of the loaded level's row.
    float getTitanMiningCoef() const;
    float getEnergyMiningCoef() const;
    // Army places every star port gains: "add_capacity" of the current level; 0 outside a corporation.
    int32_t getPlayerCapacityBonus() const;

    // The player's crystals buy the pack's corporation crystals; own base only.
    bool canBuyCrystalsPack(const char* packName) const;
    bool buyCrystalsPack(const char* packName);

    // War reward tables of "corporations".
    static const char* getInfo_warRewardType();
    // The group's base reward times the place's percentage, 0 for a negative percentage.
    static int32_t getInfo_warGroupReward(int32_t groupIndex, const char* place);
    static int32_t getInfo_warGroupSize(const char* place);

private:
    bool canChange() const;
    void tellCrystals() const;

    StarBase* mStarbase;
    SimpleString<128> mCorporationId;
    SimpleString<128> mName;
    uint32_t mLevel = 0;
    uint32_t mBonusLevel = 0;
    uint32_t mExp = 0;
    uint32_t mTrophies = 0;
    SimpleString<16> mPlayerPosition;
    int64_t mNextRequestTroopsTime = 0;
    bool mIsInWar = false;
    int32_t mWarPoints = 0;
    int32_t mCorporationCrystals = 0;
};

// The corporation-crystal packs of "corporations" ("corp_crystals_pack"), in the dictionary's order.
namespace corporation_crystal_packs {

int32_t getPacksCount();
// Empty (with an assertion) outside the list.
const char* getPackName(int32_t index);
int32_t getPackCost(const char* name);
int32_t getPackAmount(const char* name);
int32_t getPackFreeAmount(const char* name);
bool isPack(const char* name);

}  // namespace corporation_crystal_packs

}  // namespace gameAPI
