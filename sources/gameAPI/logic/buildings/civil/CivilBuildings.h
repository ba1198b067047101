#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

class MiningProcess;

// A building that holds titan and energy: the storages, the mines and the headquarters. The star base's
// totals are the sums of what its storages hold.
class BaseStorage : public Building {
public:
    BuildingGroup getBuildingGroup() const override { return bgResource; }
    bool load(const game_logic::builds::Build* info) override;
    void updateLevelParams() override;
    void onAttackPrepare() override;
    bool applyDamage(double damage) override;

    // Whether the building holds the type; nothing once destroyed.
    bool canStoreResource(resources::ResourceType type) const;
    virtual bool isMine() const { return false; }
    virtual bool isStorage() const { return true; }

    // The stored amount; -1 when the type is not stored here.
    double getResource(resources::ResourceType type) const;
    // Adds (or takes, when negative) up to the capacity; false when the amount would go below 0.
    bool addResource(resources::ResourceType type, double delta);
    // Whole units of room; -1 when the type is not stored here.
    int32_t getFreeSpace(resources::ResourceType type) const;
    // The part of the lootable amount the building's health still guards; -1 when not stored here.
    int32_t getResourceAvailableForLoot(resources::ResourceType type) const;
    int32_t getCapacity() const { return mCapacity; }
    int32_t getLootable(resources::ResourceType type) const;

    static int32_t getInfo_capacity(BuildingType type, int32_t level);

protected:
    BaseStorage(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    // The resources of the building's kind, whatever its state.
    virtual bool holdsType(resources::ResourceType type) const = 0;

    double mStored[resources::numResourceTypes] = {};
    int32_t mCapacity = 0;
    int32_t mAmountsAtAttackStart[resources::numResourceTypes] = {};
    int32_t mLootable[resources::numResourceTypes] = {};

private:
    // The loot percentage an attack may take from this building, as a factor.
    double getLootFactor() const;
};

class Headquarters : public BaseStorage {
public:
    Headquarters(int32_t uid, StarBase* starBase) : BaseStorage(uid, starBase) {}
    BuildingType getBuildingType() const override { return btHeadquarters; }
    // Every other building's level entry still asks for a lower headquarters level.
    bool canDecreaseLevel() const;

protected:
    bool holdsType(resources::ResourceType type) const override {
        return type == resources::rtTitan || type == resources::rtEnergy;
    }
};

// A storage of one resource.
template <Building::BuildingType Type, resources::ResourceType Stored>
class SingleStorage : public BaseStorage {
public:
    SingleStorage(int32_t uid, StarBase* starBase) : BaseStorage(uid, starBase) {}
    BuildingType getBuildingType() const override { return Type; }

protected:
    bool holdsType(resources::ResourceType type) const override { return type == Stored; }
};
using TitanStorage = SingleStorage<Building::btTitanStorage, resources::rtTitan>;
using EnergyStorage = SingleStorage<Building::btEnergyStorage, resources::rtEnergy>;

// A mine: produces its resource into its own store through its mining process, from which the player
// collects it into the base's storages.
class BaseMine : public BaseStorage {
public:
    bool load(const game_logic::builds::Build* info) override;
    void updateLevelParams() override;
    bool isMine() const override { return true; }
    bool isStorage() const override { return false; }
    void forgetProcess(const Process* process) override;
    virtual resources::ResourceType getMineResourceType() const = 0;

    // Production per hour of the level ("rph" of the "mining" document).
    int32_t getProductionPerHour() const { return mRPH; }
    int32_t getActualRPH() const;
    // Advisor x corporation x production boost of the resource, in single precision.
    static float getProductionFactor(const StarBase* starBase, resources::ResourceType type);
    static int32_t getInfo_RPH(BuildingType type, int32_t level);

    int32_t getCollected() const;
    bool collectResources();
    bool fillResources();

    bool isBoostAvailable() const;
    bool canBoost() const;
    bool boost();
    void stopBoost();
    bool isBoosting() const { return mBoosting; }
    float getBoostCoef() const { return mBoostCoef; }
    int32_t getBoostTimeRemained() const;
    MiningProcess* getMiningProcess() const { return mMiningProcess; }

protected:
    BaseMine(int32_t uid, StarBase* starBase) : BaseStorage(uid, starBase) {}
    bool holdsType(resources::ResourceType type) const override { return type == getMineResourceType(); }

    MiningProcess* mMiningProcess = nullptr;
    int32_t mRPH = 0;
    bool mBoosting = false;
    float mBoostCoef = 1.0f;
};

class TitanMine : public BaseMine {
public:
    TitanMine(int32_t uid, StarBase* starBase) : BaseMine(uid, starBase) {}
    BuildingType getBuildingType() const override { return btTitanMine; }
    resources::ResourceType getMineResourceType() const override { return resources::rtTitan; }
};

class EnergyGenerator : public BaseMine {
public:
    EnergyGenerator(int32_t uid, StarBase* starBase) : BaseMine(uid, starBase) {}
    BuildingType getBuildingType() const override { return btEnergyGenerator; }
    resources::ResourceType getMineResourceType() const override { return resources::rtEnergy; }
};

ZEV_LEAF_BUILDING(TitanMine_am, TitanMine, btTitanMine_am);
ZEV_LEAF_BUILDING(EnergyGenerator_am, EnergyGenerator, btEnergyGenerator_am);

}  // namespace gameAPI
