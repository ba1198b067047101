#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::pvp_match {
class PVPMatch;
}

namespace gameAPI {

// One finished battle between two players as the server recorded it: who fought, the result, the armies used,
// the loot and the prices for landing the lost units again.
class MatchLog {
public:
    struct Group {
        int32_t type;
        int32_t count;
        int32_t level;
    };
    struct Hero {
        int32_t type;
        int32_t level;
    };
    static constexpr size_t kMaxGroups = 32;
    static constexpr size_t kMaxHeroes = 8;

    MatchLog() : mAttacker(nullptr, false), mDefender(nullptr, false) {}

    // False when a profile or a list entry is malformed; the log then stays not loaded.
    bool load(const game_logic::pvp_match::PVPMatch& match);

    bool isLoaded() const { return mLoaded; }
    const std::string& getMatchId() const { return mMatchId; }
    uint32_t getTime() const { return mTime; }
    uint32_t getStartTime() const { return mStartTime; }
    PlayerInfo& getAttacker() { return mAttacker; }
    PlayerInfo& getDefender() { return mDefender; }
    uint32_t getNumStars() const { return mNumStars; }
    int32_t getNumTrophies() const { return mNumTrophies; }
    uint32_t getDestroyedPercent() const { return mDestroyedPercent; }
    bool isAttackerWin() const { return mAttackerWin; }
    bool isNew() const { return mNew; }
    void resetIsNew() { mNew = false; }
    bool isDeleted() const { return mDeleted; }
    int32_t getSharingCountdown() const { return mSharingCountdown; }
    void setSharingCountdown(int32_t value) { mSharingCountdown = value; }
    const std::vector<Group>& getSpawnedUnits() const { return mSpawnedUnits; }
    const std::vector<Group>& getSavedUnits() const { return mSavedUnits; }
    const std::vector<Group>& getUsedTechs() const { return mUsedTechs; }
    const std::vector<Hero>& getUsedHeroes() const { return mUsedHeroes; }
    // 0 with its assertion for a type outside the three resources.
    int32_t getGrabResources(int32_t type) const;
    const std::string& getAttackerPlayerId() const { return mAttackerPlayerId; }
    const std::string& getDefenderPlayerId() const { return mDefenderPlayerId; }
    bool isRevenge() const { return mRevenge; }
    const std::string& getAttackerCorpId() const { return mAttackerCorpId; }
    const std::string& getAttackerCorpName() const { return mAttackerCorpName; }
    int32_t getAttackerCorpCrystals() const { return mAttackerCorpCrystals; }
    const std::string& getDefenderCorpId() const { return mDefenderCorpId; }
    const std::string& getDefenderCorpName() const { return mDefenderCorpName; }
    int32_t getUnitsRecreationCostType() const { return mUnitsRecreationCostType; }
    int32_t getUnitsRecreationCost() const { return mUnitsRecreationCost; }
    int32_t getUnitsRecreationCostCrystals() const { return mUnitsRecreationCostCrystals; }
    int32_t getUnitsRecreationCostCrystalsWithoutDiscount() const { return mUnitsRecreationCostCrystalsWithoutDiscount; }
    int32_t getUnitsRecreationTime() const { return mUnitsRecreationTime; }
    int32_t getTechsRecreationCost(int32_t type) const;
    bool canRecreateUnits() const { return mCanRecreateUnits; }

private:
    bool mLoaded = false;
    bool mDeleted = false;
    int32_t mSharingCountdown = 0;
    std::string mMatchId;
    uint32_t mTime = 0;
    uint32_t mStartTime = 0;
    PlayerInfo mAttacker;
    PlayerInfo mDefender;
    uint32_t mNumStars = 0;
    int32_t mNumTrophies = 0;
    uint32_t mDestroyedPercent = 0;
    bool mAttackerWin = false;
    bool mNew = false;
    std::vector<Group> mSpawnedUnits;
    std::vector<Group> mSavedUnits;
    std::vector<Group> mUsedTechs;
    std::vector<Hero> mUsedHeroes;
    int32_t mGrabResources[4] = {};
    std::string mAttackerPlayerId;
    std::string mDefenderPlayerId;
    bool mRevenge = false;
    std::string mAttackerCorpId;
    std::string mAttackerCorpName;
    int32_t mAttackerCorpCrystals = -1;
    std::string mDefenderCorpId;
    std::string mDefenderCorpName;
    int32_t mUnitsRecreationCostType = resources::numResourceTypes;
    int32_t mUnitsRecreationCost = 0;
    int32_t mUnitsRecreationCostCrystals = 0;
    int32_t mUnitsRecreationCostCrystalsWithoutDiscount = 0;
    int32_t mUnitsRecreationTime = 0;
    int32_t mTechsRecreationCost[resources::numResourceTypes] = {};
    bool mCanRecreateUnits = true;
};

}  // namespace gameAPI
