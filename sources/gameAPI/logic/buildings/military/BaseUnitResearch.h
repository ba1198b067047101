#pragma once

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/buildings/Building.h"

namespace gameAPI {

class UpgradeUnitProcess;

// A building that researches the unit types whose "researcher" it is, one research at a time.
class BaseUnitResearch : public Building {
public:
    static constexpr uint32_t kMaxUnits = 8;
    struct Unit {
        int32_t unitType;
        // 0 while the unit is not available yet.
        int32_t level;
    };

    bool hasDrone() const override;
    int32_t droneUID() const override;
    bool load(const game_logic::builds::Build* info) override;
    void updateLevelParams() override;
    void forgetProcess(const Process* process) override;

    // The player's level of a unit type: its research building's, or 1 for the marine without one.
    static int32_t getUnitCurrentLevel(int32_t unitType, const StarBase* starBase);

    bool isUnitAvailable(int32_t unitType) const;
    // -1 for a type this building does not research.
    int32_t getUnitLevel(int32_t unitType) const;
    bool setUnitLevel(int32_t unitType, int32_t level);
    bool canUnitUpgrade(int32_t unitType) const;
    bool startUnitUpgrade(int32_t unitType);
    bool cancelUnitUpgrade();
    bool isUnitUpgrading() const;
    int32_t getUpgradingUnitType() const;
    bool canFinishUnitUpgrade() const;
    int32_t getNumCrystalsForFinishUnitUpgrade() const;
    bool finishUnitUpgrade();
    bool finishUnitUpgradeWithoutAction();
    // Granted by the server: the running research finished without payment and without an action.
    bool finishGrantedUnitUpgrade();
    bool canUpgradeUnitInstantly(int32_t unitType) const;
    int32_t getNumCrystalsForUpgradeUnitInstantly(int32_t unitType) const;
    bool upgradeUnitInstantly(int32_t unitType);
    float getUnitUpgradeRemainedTime() const;
    int32_t getUnitUpgradePercent() const;
    bool onUnitUpgradeFinished(UpgradeUnitProcess* process);

protected:
    // The unit records of the types whose researcher is the building type.
    BaseUnitResearch(int32_t uid, StarBase* starBase, BuildingType type);

private:
    int32_t findUnit(int32_t unitType) const;
    bool canResearchNextLevel(int32_t unitType) const;

    SimpleArray<Unit, kMaxUnits> mUnits;
    UpgradeUnitProcess* mUpgradeUnitProcess = nullptr;
};

// A research building that differs only in its type.
#define ZEV_UNIT_RESEARCH_BUILDING(Name, Type)                                      \
    class Name : public BaseUnitResearch {                                          \
    public:                                                                         \
        Name(int32_t uid, StarBase* starBase) : BaseUnitResearch(uid, starBase, Type) {} \
        BuildingType getBuildingType() const override { return Type; }              \
    }

ZEV_UNIT_RESEARCH_BUILDING(Academy, btAcademy);
ZEV_UNIT_RESEARCH_BUILDING(MachineShop, btMachineShop);
ZEV_UNIT_RESEARCH_BUILDING(HeavyVehicleFactory, btHeavyVehicleFactory);

}  // namespace gameAPI
