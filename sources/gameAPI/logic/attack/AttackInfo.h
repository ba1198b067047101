#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/math/vec2.h"

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "sources/gameAPI/logic/CorporationInfo/CorporationInfo.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLog.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/attack/AttackLog.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::profile_data {
class AttackModeData;
}
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}
namespace game_logic::units {
class UnitAttack;
}

namespace gameAPI {

class Building;
class Inventory;
class StarBase;

// One attack of the local player on a foreign base (or its replay): the status machine with its preview and
// battle countdowns, the attacker's armies, star ports and technologies, every landed unit, the loot and the
// destruction count, and the battle log that records or replays it all.
class AttackInfo final : public event::Listener, public lifetime::LiveObject {
public:
    enum Status : int32_t {
        sInvalid = 0,
        sInited,
        sPreview,
        sGoingToBattle,
        sBattle,
        sFinishing,
        sFinished,
    };
    static constexpr int32_t kNumArmies = 4;
    static constexpr int32_t kMaxStarports = 5;
    static constexpr int32_t kNoType = 10;

    struct UnitGroup {
        int32_t type = kNoType;
        int32_t level = 0;
        int32_t count = 0;
        int32_t spawned = 0;
        int32_t killed = 0;
    };
    struct TechGroup {
        int32_t type = kNoType;
        int32_t level = 0;
        int32_t count = 0;
        int32_t used = 0;
    };
    struct Starport {
        uint32_t uid = 0;
        int32_t capacity = 0;
        float mercenariesCooldown = 0;
    };
    struct SpawnedUnit {
        int32_t group = 0;
        int32_t army = 0;
        float maxHealth = 0;
        float health = 0;
    };

    explicit AttackInfo(StarBase* starBase);
    ~AttackInfo();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();
    AttackInfo(const AttackInfo&) = delete;
    AttackInfo& operator=(const AttackInfo&) = delete;

    void onEvent(unsigned char event, void* data) override;

    bool load(const game_logic::profile_data::AttackModeData& data);
    // A replay: the attack data with the recorded battle log; sets sInited when it loads.
    bool loadReplay(const game_logic::profile_data::AttackModeData& data, const void* battleLog, uint32_t length);
    // One step of the countdowns and mercenary cooldowns, in seconds.
    void update(float dt);

    bool startPreview();
    bool goToBattle();
    bool startBattle();
    bool finishBattle(const char* reason);
    // The battles begun in this run, the current one included; each battle numbers its technologies from 0.
    static uint32_t getBattlesBegun();

    Status getStatus() const { return mStatus; }
    void setStatus(Status status);
    StarBase* getStarBase() const { return mStarBase; }
    PlayerInfo& getPlayerInfo() { return mPlayerInfo; }
    AttackLog& getAttackLog() { return mAttackLog; }
    // The attacking player's modules; null when the attack data brought none.
    Inventory* getAttackerInventory() const { return mAttackerInventory.get(); }
    // The attacking player's corporation, and whether the attack data brought it.
    CorporationInfo& getAttackerCorporation() { return mAttackerCorporation; }
    bool hasAttackerCorporation() const { return mAttackerCorporationLoaded; }
    // The countdown in whole seconds.
    int32_t getDisplayRemainedTime() const { return static_cast<int32_t>(mTimer); }
    float getTimer() const { return mTimer; }
    // The countdown; a negative time counts as 0 for the log and the scripts, who hear each new whole second.
    void setTimer(float seconds);
    int32_t getBattleTime() const { return mBattleTime; }
    int32_t getHQLevel() const { return mAttackerHQLevel; }
    bool canSearchOther() const { return mCanSearchOther; }
    bool getHasNext() const { return mHasNext; }
    bool getTimerEnabled() const { return mTimerEnabled; }
    const std::string& getQuerySession() const { return mQuerySession; }
    void setResultFlag() { mResultFlag = true; }
    // The battle's record made from the finish answer.
    MatchLog& getMatchLog() { return mMatchLog; }

    // Armies, star ports and technologies.
    bool addUnitGroup(int32_t army, int32_t unitType, int32_t level, int32_t count, int32_t starportIndex);
    bool addTechGroup(int32_t army, int32_t techType, int32_t level, int32_t count);
    bool selectStarport(int32_t index);
    void clearUnitGroups(int32_t army);
    int32_t getNumStarports() const { return static_cast<int32_t>(mStarports.size()); }
    int32_t getSelectedStarport() const { return mSelectedStarport; }
    const Starport* getStarport(int32_t index) const;
    const UnitGroup* getUnitGroup(int32_t army, int32_t group) const;
    int32_t getNumUnitGroups(int32_t army) const;
    // No unit group in any of the four armies.
    bool areArmiesEmpty() const;
    const TechGroup* getTechGroup(int32_t army, int32_t group) const;
    int32_t getNumTechGroups(int32_t army) const;
    // Seconds left at the selected star port.
    float getMercenariesCooldown() const;
    void setMaxMercenariesCooldown();
    static void resetLastStarport() { sLastStarport = -1; }
#ifdef ZEV_TEST_HOOKS
    // Test builds only: the load's star-port choice, run again with the flags as the record left them.
    void chooseStarportAgain() { chooseStarport(); }
#endif

    // Battle operations: each updates the bookkeeping, queues its attack action and writes its log record.
    int32_t unitSpawn(int32_t army, int32_t group, const Vec2& position);
    // Health falls by percent of the maximum; the battle log keeps the whole percent.
    bool hitUnit(int32_t uid, float percent);
    bool unitAttack(int32_t uid);
    bool unitMove(int32_t uid, const Vec2& position, const Vec2* points, int32_t count, float angle);
    bool unitTarget(int32_t uid, int32_t targetKind, int32_t targetUID);
    bool setUnitShield(int32_t uid, bool on);
    bool heroSpawn(int32_t heroType, const Vec2& position);
    bool hitHero(int32_t heroType, int32_t heroUID, int32_t health);
    bool heroAbility(int32_t heroUID, int32_t ability, float firstStart, float duration, float reload);
    bool techUse(int32_t army, int32_t group, const Vec2& position);
    bool techAction(int32_t a, int32_t b, int32_t c);
    bool techUpdateBuff(int32_t a, int32_t b, int32_t c);
    bool techFinish(int32_t uid);
    bool towerTarget(const Building* tower, int32_t targetUID, bool targetIsUnit);
    bool towerShot(const Building* tower);
    const SpawnedUnit* getSpawnedUnit(int32_t uid) const;
    int32_t getSpawnedUnitArmyType(int32_t uid) const;
    bool isHeroAvailable(int32_t heroType) const;
    // The attacker's heroes taken into the attack (in a replay only for their levels).
    int32_t getNumHeroes() const { return mHeroes.getHeroesCount(); }
    int32_t getHeroLevelByType(int32_t heroType);
    // The hero that takes part (valid type, enabled for attack, level 0 or more); null for any other.
    heroes::Hero* getHeroByID(int32_t id);
    heroes::Hero* getHeroByType(int32_t heroType);
    void setHeroAvailable(int32_t heroType, bool available);

    // Building damage: counts a building destroyed once its health is 0, and tells the server the new percent.
    bool onBuildingDamaged(Building* building, int32_t percentLost, float damage);
    void onBuildingDestroyedAtLoad(Building* building);
    int32_t getDestroyedCount() const { return mDestroyedCount; }
    int32_t getBuildingsToDestroy() const { return mBuildingsToDestroy; }
    int32_t getDestroyedPercent() const;
    bool isHQDestroyed() const { return mHQDestroyed; }

    // Loot: grab percentages of the attack data (below 1: not given) and what the base offers and lost.
    int32_t getMinesGrabPercent() const { return mMinesGrabPercent; }
    int32_t getStoragesGrabPercent() const { return mStoragesGrabPercent; }
    bool isIgnoreLootCoef() const { return mIgnoreLootCoef; }
    void addLootable(resources::ResourceType type, int32_t amount);
    // Only in battle: the amount moves from available to looted; titan and energy go into the storage's hit.
    bool onResourceLooted(Building* storage, resources::ResourceType type, int32_t amount);
    int32_t getLootable(resources::ResourceType type) const;
    int32_t getLooted(resources::ResourceType type) const;
    // Looted times the loot factor and the attacker's active loot boost of the type; -1 for a wrong type.
    int32_t getLootedWithBonuses(resources::ResourceType type) const;
    // The attacker's amount plus the looted one; -1 for a wrong type.
    int32_t getResultResource(resources::ResourceType type);
    // "resource_loot_percent" of the attack document for the type.
    static int32_t getInfo_resourceLootPercent(int32_t buildingType);

    // Trophies and war points at stake for 0 to 3 stars; 0 for another count.
    int32_t getTrophiesForStars(int32_t stars) const;
    int32_t getWarPointsForStars(int32_t stars) const;

    // "mercenaries_cooldown" of the attack document, in seconds.
    static int32_t getInfo_MercenrariesCooldownTime();

private:
    bool loadRecord(const game_logic::profile_data::AttackModeData& data);
    bool loadArmy(int32_t army, const google::protobuf::RepeatedPtrField<game_logic::units::UnitAttack>& units);
    void chooseStarport();
    void countDestroyed(const Building* building);
    void checkStartPair();
    UnitGroup* unitGroup(int32_t army, int32_t group);
    bool isValidUnitUID(int32_t uid) const;
    bool isReplay() const;
    bool isLiveAttack() const;

    static int32_t sLastStarport;

    StarBase* mStarBase;
    std::unique_ptr<Inventory> mAttackerInventory;
    CorporationInfo mAttackerCorporation;
    bool mAttackerCorporationLoaded = false;
    bool mHeroAvailable[3] = {};
    Status mStatus = sInvalid;
    float mTimer = 0;
    std::vector<UnitGroup> mArmies[kNumArmies];
    std::vector<UnitGroup> mArmiesByStarport[kMaxStarports];
    std::vector<Starport> mStarports;
    int32_t mSelectedStarport = -1;
    std::vector<TechGroup> mTechs[kNumArmies];
    int32_t mLootable[resources::numResourceTypes] = {};
    int32_t mLooted[resources::numResourceTypes] = {};
    float mLootFactor = 1.0f;
    int32_t mBuildingsToDestroy = 0;
    int32_t mDestroyedCount = 0;
    bool mHQDestroyed = false;
    PlayerInfo mPlayerInfo;
    // The attacker's premium advisor: its loot increase is the loot factor.
    PremiumAdvisor mPremiumAdvisor;
    heroes::HeroesInventory mHeroes;
    int32_t mAttackerHQLevel = 0;
    std::vector<SpawnedUnit> mSpawnedUnits;
    AttackLog mAttackLog;
    std::string mQuerySession;
    bool mCanSearchOther = false;
    bool mStartConfirmed = false;
    bool mResourcesLoaded = false;
    int32_t mBattleTimeStart = 0;
    int32_t mBattleTimeEnd = 0;
    MatchLog mMatchLog;
    int32_t mTrophiesByStars[4] = {};
    int32_t mWarPointsByStars[4] = {};
    int32_t mMinesGrabPercent = 0;
    int32_t mStoragesGrabPercent = 0;
    bool mResultFlag = false;
    bool mHasNext = true;
    bool mIgnoreLootCoef = false;
    bool mTimerEnabled = true;
    int32_t mBattleTime = 0;
    bool mAllowEmptyStarports = false;
};

}  // namespace gameAPI
