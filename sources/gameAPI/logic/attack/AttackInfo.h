#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/math/vec2.h"

#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"

namespace game_logic::profile_data {
class AttackModeData;
}

namespace gameAPI {

class Building;
class StarBase;

// The attack or replay in progress: its state, the attacking player's record and the destruction count.
class AttackInfo {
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

    explicit AttackInfo(StarBase* starBase) : mStarBase(starBase), mPlayerInfo(starBase, false) {}

    bool load(const game_logic::profile_data::AttackModeData& data);
    // A replay: the attack data with the recorded battle log; sets sInited when it loads.
    bool loadReplay(const game_logic::profile_data::AttackModeData& data, const void* battleLog, uint32_t length);
    void update(float dt);

    Status getStatus() const { return mStatus; }
    void setStatus(Status status) { mStatus = status; }
    PlayerInfo& getPlayerInfo() { return mPlayerInfo; }

    // Only in battle: counts a building destroyed once its health is 0.
    bool onBuildingDamaged(Building* building, int32_t percentLost, float damage);
    void onBuildingDestroyedAtLoad(Building* building);
    int32_t getDestroyedCount() const { return mDestroyedCount; }
    bool isHQDestroyed() const { return mHQDestroyed; }

    // Loot: grab percentages of the attack data (below 1: not given) and what the base offers and lost.
    int32_t getMinesGrabPercent() const { return mMinesGrabPercent; }
    int32_t getStoragesGrabPercent() const { return mStoragesGrabPercent; }
    bool isIgnoreLootCoef() const { return mIgnoreLootCoef; }
    void addLootable(resources::ResourceType type, int32_t amount);
    // Only in battle: the amount moves from available to looted.
    void onResourceLooted(Building* storage, resources::ResourceType type, int32_t amount);
    int32_t getLootable(resources::ResourceType type) const;
    int32_t getLooted(resources::ResourceType type) const;
    // "resource_loot_percent" of the attack document for the type.
    static int32_t getInfo_resourceLootPercent(int32_t buildingType);

    // A unit's new path (or its arrival, without points), kept during the battle only.
    struct UnitMove {
        int32_t uid;
        Vec2 position;
        std::vector<Vec2> points;
        float angle;
    };
    void unitMove(int32_t uid, const Vec2& position, const Vec2* points, int32_t count, float angle);
    const std::vector<UnitMove>& getUnitMoves() const { return mUnitMoves; }

    // "mercenaries_cooldown" of the attack document, in seconds.
    static int32_t getInfo_MercenrariesCooldownTime();

private:
    void countDestroyed(const Building* building);

    StarBase* mStarBase;
    Status mStatus = sInvalid;
    PlayerInfo mPlayerInfo;
    std::string mBattleLog;
    int32_t mDestroyedCount = 0;
    int32_t mMinesGrabPercent = 0;
    int32_t mStoragesGrabPercent = 0;
    bool mIgnoreLootCoef = false;
    int32_t mLootable[resources::numResourceTypes] = {};
    int32_t mLooted[resources::numResourceTypes] = {};
    bool mHQDestroyed = false;
    std::vector<UnitMove> mUnitMoves;
};

}  // namespace gameAPI
