#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::pvp_match {
class PVPMatch;
}

struct GSRequest;

namespace gameAPI {

// One finished battle between two players as the server recorded it: who fought, the result, the armies used,
// the loot and the prices for landing the lost units again.
class MatchLog : public event::Listener, public lifetime::LiveObject {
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
    static constexpr size_t kMaxRewardModules = 16;
    static constexpr size_t kMaxRewardLockedBoxes = 8;

    MatchLog() : mAttacker(nullptr, false), mDefender(nullptr, false) {}
    MatchLog(const MatchLog&) = delete;
    MatchLog& operator=(const MatchLog&) = delete;
    virtual ~MatchLog();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();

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

    int32_t getNumRewardModules() const { return static_cast<int32_t>(mRewardModules.size()); }
    // Null with its assertion for an index out of range.
    Module* getRewardModule(int32_t index) const;
    int32_t getNumRewardLockedBoxes() const { return static_cast<int32_t>(mRewardLockedBoxes.size()); }
    LockedBox* getRewardLockedBox(int32_t index) const;
    // 0 with its assertion for a tier outside the module tiers.
    int32_t getNumRewardChips(int32_t tier) const;

    // Landing the lost units again, allowed only after the running attack finished; the checks and the requests
    // to the star base's URL with "match_id". Crystal requests are answered by onUnitsRecreationFinish.
    bool canRecreateUnitsForResource() const;
    bool canRecreateUnitsForCrystals() const;
    bool canRecreateUnitsForCorporationCrystals() const;
    bool recreateUnitsForResource();
    bool recreateUnitsForCrystals();
    bool recreateUnitsForCorporationCrystals();
    bool isRecreationPending() const { return mRecreationUnitsRequest != nullptr; }
    // "after_pvp_units_cost_discount" of the attack document; 0 when missing or negative.
    static int32_t getInfo_unitsRecreationCrystalsDiscountPercent();

    void onEvent(unsigned char event, void* data) override;

private:
    void loadRewards(const game_logic::pvp_match::PVPMatch& match);
    void clearRewards();
    bool sendRecreation(const char* action, bool awaited);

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
    std::vector<std::unique_ptr<Module>> mRewardModules;
    std::vector<std::unique_ptr<LockedBox>> mRewardLockedBoxes;
    int32_t mRewardChips[Module::numTiers] = {};
    GSRequest* mRecreationUnitsRequest = nullptr;
};

}  // namespace gameAPI
