#pragma once

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/buildings/Building.h"

namespace gameAPI {

class MercenariesTimeProcess;
class ProductionUnitProcess;
class StarPortShipUpgradeProcess;

// The building that carries the army: up to four ships whose levels give its capacity, the produced units
// waiting in it, its unit production queue and the mercenaries cooldown.
class StarPort : public Building {
public:
    static constexpr uint32_t kMaxShips = 4;
    static constexpr uint32_t kMaxStoredUnits = 16;
    struct Ship {
        int32_t level;
        StarPortShipUpgradeProcess* upgradeProcess;
    };
    struct StoredUnit {
        int32_t unitType;
        int32_t count;
    };

    StarPort(int32_t uid, StarBase* starBase);

    BuildingType getBuildingType() const override { return btStarPort; }
    bool hasDrone() const override;
    int32_t droneUID() const override;
    bool load(const game_logic::builds::Build* info) override;
    bool onUpgradeProcessFinished(UpgradeProcess* process) override;
    void forgetProcess(const Process* process) override;
    // The end of the mercenaries cooldown.
    virtual bool onMercenariesCooldownFinished(MercenariesTimeProcess* process);

    // Ships.
    int32_t getNumShips() const { return static_cast<int32_t>(mShips.size()); }
    int32_t getShipLevel(int32_t index) const;
    bool canShipBuild() const;
    // A ship at level 1, free and without an action.
    bool buildShip();
    bool canShipUpgrade(int32_t index) const;
    // A negative index builds a new ship.
    bool startShipUpgrade(int32_t index);
    bool cancelShipUpgrade(int32_t index);
    bool canFinishShipUpgrade(int32_t index) const;
    int32_t getNumCrystalsForFinishShipUpgrade(int32_t index) const;
    bool finishShipUpgrade(int32_t index);
    bool finishShipUpgradeWithoutAction(int32_t index);
    // Granted by the server: a ship at level 1 while a place is free, and a running ship upgrade finished without
    // payment; neither sends an action.
    bool addGrantedShip();
    bool finishGrantedShipUpgrade(int32_t index);
    bool setShipLevel(int32_t index, int32_t level);
    bool isShipUpgrading(int32_t index) const;
    bool isAnyShipUpgrading() const { return getUpgradingShipIndex() >= 0; }
    int32_t getUpgradingShipIndex() const;
    float getShipUpgradeTime(int32_t index) const;
    float getShipUpgradeRemainedTime(int32_t index) const;
    float getAnyShipUpgradeRemainedTime() const;
    int32_t getAnyShipUpgradePercent() const;
    bool onShipUpgradeFinished(StarPortShipUpgradeProcess* process);

    static int32_t getInfo_shipsMaxCount(int32_t portLevel);
    static int32_t getInfo_shipMaxLevel();
    static int32_t getInfo_shipUpgradeMinStarPortLevel(int32_t shipLevel);
    static resources::ResourceType getInfo_shipUpgradeResourceType(int32_t shipLevel);
    static int32_t getInfo_shipUpgradeResourceCount(int32_t shipLevel);
    static int32_t getInfo_shipCapacity(int32_t shipLevel);
    // Seconds of raising a ship from the level, before the advisor's coefficient.
    static int32_t getInfo_shipBuildTime(int32_t shipLevel);

    // Stored units and capacity.
    int32_t getTotalCapacity() const { return mCapacity; }
    int32_t getStoredUnitsSpaceSize() const;
    int32_t getTotalFreeSpace() const { return mCapacity - getStoredUnitsSpaceSize(); }
    int32_t getNumStoredUnitGroups() const { return static_cast<int32_t>(mStoredUnits.size()); }
    int32_t getStoredUnitIndex(int32_t unitType) const;
    int32_t getStoredUnitType(int32_t index) const;
    int32_t getStoredUnitCount(int32_t index) const;
    bool hasUnitInStore(int32_t unitType, int32_t count) const;
    bool addStoredUnits(int32_t unitType, int32_t count);
    bool removeUnitFromStore(int32_t unitType, int32_t count);
    // Ships' places, the capacity mini boost and the corporation's bonus.
    void recomputeCapacity();
    bool dev_setUnits(int32_t unitType, int32_t count);

    // Mercenaries cooldown; -1 without one.
    float getTotalMercenariesProcessTime() const;
    float getRemainedMercenariesProcessTime() const;
    bool finishMercenariesProcess();

    // Unit production.
    bool canAddUnitToProduction(int32_t unitType, int32_t count) const;
    bool addUnitToProduction(int32_t unitType, int32_t count);
    bool removeUnitFromProduction(int32_t unitType, int32_t count);
    bool cancelUnitProduction();
    bool canFinishProduction() const;
    int32_t getNumCrystalsForFinishProduction() const;
    bool finishProduction();
    bool speedUpUnitProduction(int32_t seconds);
    bool hasProduction() const;
    bool isProductionInProgress() const;
    int32_t getStartTime() const;
    float getProductionTotalTime() const;
    float getProductionRemainedTime() const;
    int32_t getProductionRemainedTimeForCrystalsCost() const;
    int32_t getProductionCurrentUnitPercent() const;
    int32_t getProductionCurrentUnitRemainedTime() const;
    int32_t getProductionCurrentUnitType() const;
    int32_t getProductionNumUnitGroups() const;
    int32_t getProductionUnitType(int32_t index) const;
    int32_t getProductionUnitCount(int32_t index) const;
    void updateProductionUnitTimes();
    void startProduction();
    // A queue with no unit left is detached and deleted at once rather than at the next step.
    void dropFinishedProduction();
    ProductionUnitProcess* getProductionProcess() const { return mProductionProcess; }

protected:
    void leaveBase() override;

private:
    bool validShip(int32_t index) const;
    // A group of the production queue (which exists); a bad index is reported.
    bool validProductionGroup(int32_t index) const;
    // The unit's production price at the player's current level.
    resources::ResourceType productionResource(int32_t unitType) const;
    int32_t productionCost(int32_t unitType, int32_t count) const;
    bool loadShips(const game_logic::builds::Build& info);
    bool loadOwnRecords(const game_logic::builds::Build& info);

    SimpleArray<Ship, kMaxShips> mShips;
    SimpleArray<StoredUnit, kMaxStoredUnits> mStoredUnits;
    int32_t mCapacity = 0;
    ProductionUnitProcess* mProductionProcess = nullptr;
    MercenariesTimeProcess* mMercenariesProcess = nullptr;
};

}  // namespace gameAPI
