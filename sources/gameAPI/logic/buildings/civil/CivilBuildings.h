#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

class MiningProcess;

// A building that holds titan and energy: the storages, the mines and the headquarters.
class BaseStorage : public Building {
public:
    BuildingGroup getBuildingGroup() const override { return bgResource; }
    bool load(const game_logic::builds::Build* info) override;

    virtual bool canStoreResource(resources::ResourceType type) const = 0;
    virtual bool isMine() const { return false; }
    virtual bool isStorage() const { return true; }

    // What the building holds of a resource; nothing once destroyed.
    float getResourceAmount(resources::ResourceType type) const;
    // Adds up to the capacity of the level; answers what was added.
    float addResource(resources::ResourceType type, float amount);
    int32_t getCapacity() const;

protected:
    BaseStorage(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}

    float mResources[resources::numResourceTypes] = {};
};

class Headquarters : public BaseStorage {
public:
    Headquarters(int32_t uid, StarBase* starBase) : BaseStorage(uid, starBase) {}
    BuildingType getBuildingType() const override { return btHeadquarters; }
    bool canStoreResource(resources::ResourceType type) const override {
        return type == resources::rtTitan || type == resources::rtEnergy;
    }
};

// A storage of one resource.
template <Building::BuildingType Type, resources::ResourceType Stored>
class SingleStorage : public BaseStorage {
public:
    SingleStorage(int32_t uid, StarBase* starBase) : BaseStorage(uid, starBase) {}
    BuildingType getBuildingType() const override { return Type; }
    bool canStoreResource(resources::ResourceType type) const override { return type == Stored; }
};
using TitanStorage = SingleStorage<Building::btTitanStorage, resources::rtTitan>;
using EnergyStorage = SingleStorage<Building::btEnergyStorage, resources::rtEnergy>;

// A mine: produces its resource into its own store through its mining process.
class BaseMine : public BaseStorage {
public:
    bool load(const game_logic::builds::Build* info) override;
    bool canStoreResource(resources::ResourceType type) const override { return type == getMineResourceType(); }
    bool isMine() const override { return true; }
    void forgetProcess(const Process* process) override;
    bool isStorage() const override { return false; }
    virtual resources::ResourceType getMineResourceType() const = 0;

    // Production per hour of the level ("rph" of the "mining" document).
    int32_t getProductionPerHour() const;
    bool isBoosting() const { return mBoostCoef > 0; }
    float getBoostCoef() const { return static_cast<float>(mBoostCoef); }
    void stopBoost() { mBoostCoef = 0; }
    MiningProcess* getMiningProcess() const { return mMiningProcess; }

protected:
    BaseMine(int32_t uid, StarBase* starBase) : BaseStorage(uid, starBase) {}

    MiningProcess* mMiningProcess = nullptr;
    int32_t mBoostCoef = 0;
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
