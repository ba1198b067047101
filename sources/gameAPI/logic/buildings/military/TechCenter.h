/*
 * Declares the building that holds technology levels, a bounded store of produced technologies,
 * one production process and one research process. startTechUpgrade() puts a research into
 * mUpgradeTechProcess, where it stays until cancelTechUpgrade() drops it or
 * onTechUpgradeFinished() takes it out and writes the new level through setTechLevel().
 * upgradeTechInstantly() skips the process and raises the level directly. The actions that start,
 * finish or instantly buy a research first ask their own "can" query and return false when it
 * refuses.
 */
#pragma once

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/buildings/Building.h"

namespace gameAPI {

// Forward declarations are enough here, because the class only holds and passes pointers to the
// processes.
class ProductionTechProcess;
class UpgradeTechProcess;

// The building that researches battle technologies, produces them and keeps the produced ones in its store.
class TechCenter : public Building {
public:
    // The fixed capacity of both arrays below, the levels and the stored groups, each counted
    // separately.
    static constexpr uint32_t kMaxEntries = 16;
    struct TechLevel {
        int32_t techType;
        int32_t level;
    };
    struct StoredTech {
        int32_t techType;
        int32_t count;
    };

    TechCenter(int32_t uid, StarBase* starBase);

    // Lets code that holds a plain Building pointer tell a tech centre from other buildings.
    BuildingType getBuildingType() const override { return btTechCenter; }
    bool hasDrone() const override;
    int32_t droneUID() const override;
    bool load(const game_logic::builds::Build* info) override;
    void updateLevelParams() override;
    void forgetProcess(const Process* process) override;

    static int32_t getInfo_capacity(int32_t level);
    static float getInfo_productionSpeedCoef(int32_t level);
    // Technology production speed of the building's level.
    float getProductionSpeedCoef() const { return getInfo_productionSpeedCoef(mLevel); }

    // Levels; the base's level of a type is the first tech centre's.
    int32_t getTechLevel(int32_t techType) const;
    // Level 0 or below counts as not available, so a type must have reached level 1.
    bool isTechAvailable(int32_t techType) const { return getTechLevel(techType) > 0; }
    bool setTechLevel(int32_t techType, int32_t level);
    static int32_t getBaseTechLevel(int32_t techType, const StarBase* starBase);

    // Store.
    bool addTechToStore(int32_t techType, int32_t count);
    bool removeTechFromStore(int32_t techType, int32_t count);
    bool hasTechInStore(int32_t techType, int32_t count) const;
    // Counts the groups, not the units: 5 of one type and 3 of another give 2.
    int32_t getNumStoredTechGroups() const { return static_cast<int32_t>(mStoredTechs.size()); }
    int32_t getStoredTechIndex(int32_t techType) const;
    int32_t getStoredTechType(int32_t index) const;
    int32_t getStoredTechCount(int32_t index) const;
    int32_t getStoredTechsSpaceSize() const;
    int32_t getTotalCapacity() const { return mCapacity; }
    // May be negative.
    int32_t getTotalFreeSpace() const { return mCapacity - getStoredTechsSpaceSize(); }
    bool canAddTechToStore(int32_t techType, int32_t count) const;

    // Production.
    bool canAddTechToProduction(int32_t techType, int32_t count) const;
    bool addTechToProduction(int32_t techType, int32_t count);
    bool removeTechFromProduction(int32_t techType, int32_t count);
    bool cancelTechProduction();
    bool canFinishProduction() const;
    int32_t getNumCrystalsForFinishProduction() const;
    bool finishProduction();
    bool speedUpTechProduction(int32_t seconds);
    void recalcProductionTime();
    bool hasProduction() const;
    float getProductionTotalTime() const;
    float getProductionRemainedTime() const;
    int32_t getProductionRemainedTimeForCrystalsCost() const;
    int32_t getProductionCurrentTechPercent() const;
    int32_t getProductionCurrentTechRemainedTime() const;
    int32_t getProductionCurrentTechType() const;
    int32_t getProductionNumTechGroups() const;
    int32_t getProductionTechType(int32_t index) const;
    int32_t getProductionTechCount(int32_t index) const;
    int32_t getProductionTechCountMax(int32_t index) const;
    // The current charge's remaining seconds plus the group's count times its unit time, minus 1.
    int32_t getProductionTechGroupRemainedTime(int32_t index) const;
    // The building's own pointer, null by default, so callers must test it before use.
    ProductionTechProcess* getProductionProcess() const { return mProductionTechProcess; }

    // Research.
    bool isTechUpgradeAvailable(int32_t techType) const;
    // Adds the conditions of the moment to isTechUpgradeAvailable(): no research running, enough
    // of the resource and a free drone.
    bool canTechUpgrade(int32_t techType) const;
    bool startTechUpgrade(int32_t techType);
    bool cancelTechUpgrade();
    bool isTechUpgrading() const;
    int32_t getUpgradingTechType() const;
    bool canFinishTechUpgrade() const;
    int32_t getNumCrystalsForFinishTechUpgrade() const;
    bool finishTechUpgrade();
    // Completes the research without charging crystals or queueing an action of its own.
    bool finishTechUpgradeByOffer();
    int32_t getNumCrystalsForUpgradeTechInstantly(int32_t techType) const;
    bool canUpgradeTechInstantly(int32_t techType) const;
    bool upgradeTechInstantly(int32_t techType);
    float getTechUpgradeRemainedTime() const;
    int32_t getTechUpgradePercent() const;
    bool onTechUpgradeFinished(UpgradeTechProcess* process);

private:
    // A negative result means this building has no record of the type; otherwise it is an index
    // into mTechLevels.
    int32_t findLevel(int32_t techType) const;
    // The valid index of a queue group, asserting otherwise.
    bool validGroup(int32_t index) const;
    bool loadRecords(const game_logic::builds::Build& info);

    SimpleArray<TechLevel, kMaxEntries> mTechLevels;
    SimpleArray<StoredTech, kMaxEntries> mStoredTechs;
    int32_t mCapacity = 0;
    ProductionTechProcess* mProductionTechProcess = nullptr;
    // Null when no research is held. It may still point to a finished process for a moment, so
    // isTechUpgrading() tests both the pointer and the finished state.
    UpgradeTechProcess* mUpgradeTechProcess = nullptr;
};

}  // namespace gameAPI
