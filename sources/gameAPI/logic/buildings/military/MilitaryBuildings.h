#pragma once

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/buildings/LeafBuilding.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"

namespace gameAPI {

// A limited-time building whose completion and expiry end the star ports' mercenaries cooldown.
class MercenariesBuildingBase : public Building {
public:
    bool onUpgradeProcessFinished(UpgradeProcess* process) override;
    bool onLimitedTimeProcessFinished(LimitedTimeProcess* process) override;
    int32_t getUnitType() const { return getInfo_unitType(getBuildingType()); }
    int32_t getUnitCount() const { return getInfo_unitCount(getBuildingType()); }
    // "buildings_mercenary" by type.
    static int32_t getInfo_unitType(BuildingType type);
    static int32_t getInfo_unitCount(BuildingType type);

protected:
    MercenariesBuildingBase(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

ZEV_LEAF_BUILDING(ShellSquadron, MercenariesBuildingBase, btShellSquadron);
ZEV_LEAF_BUILDING(AtomicCavalry, MercenariesBuildingBase, btAtomicCavalry);
ZEV_LEAF_BUILDING(TechForceZeta, MercenariesBuildingBase, btTechForceZeta);

class Platform : public Building {
protected:
    Platform(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

class HelicopterPlatform : public Platform {
public:
    HelicopterPlatform(int32_t uid, StarBase* starBase) : Platform(uid, starBase) {}
    BuildingType getBuildingType() const override { return btHelicopterPlatform; }
    BuildingGroup getBuildingGroup() const override { return bgPlatform; }
    bool onUpgradeProcessFinished(UpgradeProcess* process) override;
    bool removeSelf() override;
    // Seconds left of the helicopters boost (0 without one) and its configured duration.
    int32_t getBoostLimitedTime() const;
    static int32_t getBoostTotalTime();
};

// Each drone pod adds one drone to the base, named by the pod's UID.
class DronPod : public Building {
public:
    DronPod(int32_t uid, StarBase* starBase);
    BuildingType getBuildingType() const override { return btDronPod; }

protected:
    // Its drone leaves with it.
    void leaveBase() override;
};

class CommandCenter : public Building {
public:
    CommandCenter(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btCommandCenter; }
    // A finished level changes the unit times of every star port's queue.
    bool onUpgradeProcessFinished(UpgradeProcess* process) override;
    // Unit production speed of the building's level.
    float getProductionSpeedCoef() const { return getInfo_productionSpeedCoef(mLevel); }
    static float getInfo_productionSpeedCoef(int32_t level);
};
// Holds the reinforcements: at most 32 entries of unit type, level and count within the level's capacity.
class CorporateHQ : public Building {
public:
    static constexpr uint32_t kMaxReinforcements = 32;
    struct Reinforcement {
        int32_t unitType;
        int32_t unitLevel;
        int32_t unitCount;
    };

    CorporateHQ(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btCorporateHQ; }
    void updateLevelParams() override;

    int32_t getReinforcementsCount() const { return static_cast<int32_t>(mReinforcements.size()); }
    int32_t getReinforcementUnitType(int32_t index) const;
    int32_t getReinforcementUnitLevel(int32_t index) const;
    int32_t getReinforcementUnitCount(int32_t index) const;
    int32_t getReinforcementCapacity() const { return mReinforcementCapacity; }
    int32_t getUsedPlaces() const { return mUsedPlaces; }
    bool canAddReinforcement(int32_t unitType, int32_t unitLevel, int32_t count) const;
    // Equal unit type and level join one entry.
    bool addReinforcement(int32_t unitType, int32_t unitLevel, int32_t count);
    static int32_t getInfo_reinforcementCapacity(int32_t level);

private:
    const Reinforcement* entryAt(int32_t index) const;

    SimpleArray<Reinforcement, kMaxReinforcements> mReinforcements;
    int32_t mReinforcementCapacity = 0;
    int32_t mUsedPlaces = 0;
};

namespace heroes {
class Hero;
}

// The pad a hero defends the base from.
class HeroPad : public Building {
public:
    HeroPad(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btHeroPad; }
    bool load(const game_logic::builds::Build* info) override;
    bool onUpgradeProcessFinished(UpgradeProcess* process) override;

    // NUM (3) without a valid hero.
    int32_t getHeroType() const;
    int32_t getHeroLevel() const;
    // Puts the hero of the type on the pad and sends the pending actions at once.
    bool setHero(int32_t heroType);
    bool setHeroToDefence();
    bool setHeroToAttack();
    bool removeHero();
    static float getInfo_detectionRadius(int32_t level);

private:
    heroes::Hero* mHero = nullptr;
};

}  // namespace gameAPI
