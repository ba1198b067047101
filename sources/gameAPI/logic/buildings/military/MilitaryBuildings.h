#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

class MercenariesTimeProcess;

class MercenariesBuildingBase : public Building {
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
};

// Each drone pod adds one drone to the base, named by the pod's UID.
class DronPod : public Building {
public:
    DronPod(int32_t uid, StarBase* starBase);
    ~DronPod() override;
    BuildingType getBuildingType() const override { return btDronPod; }
};

class CommandCenter : public Building {
public:
    CommandCenter(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btCommandCenter; }
    // Unit production speed of the building's level.
    float getProductionSpeedCoef() const { return getInfo_productionSpeedCoef(mLevel); }
    static float getInfo_productionSpeedCoef(int32_t level);
};
ZEV_LEAF_BUILDING(CorporateHQ, Building, btCorporateHQ);

// A building that researches units.
class BaseUnitResearch : public Building {
protected:
    BaseUnitResearch(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

ZEV_LEAF_BUILDING(Academy, BaseUnitResearch, btAcademy);
ZEV_LEAF_BUILDING(MachineShop, BaseUnitResearch, btMachineShop);
ZEV_LEAF_BUILDING(HeavyVehicleFactory, BaseUnitResearch, btHeavyVehicleFactory);

class StarPort : public Building {
public:
    StarPort(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btStarPort; }
    // The end of the mercenaries cooldown.
    virtual bool onMercenariesCooldownFinished(MercenariesTimeProcess* process);
    // Army places: the unit-places mini boost (the ships' places join with the army).
    void recomputeCapacity();
    int32_t getTotalCapacity() const { return mCapacity; }

private:
    int32_t mCapacity = 0;
};

class TechCenter : public Building {
public:
    TechCenter(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btTechCenter; }
    // Technology production speed of the building's level.
    float getProductionSpeedCoef() const { return getInfo_productionSpeedCoef(mLevel); }
    static float getInfo_productionSpeedCoef(int32_t level);
};
ZEV_LEAF_BUILDING(HeroPad, Building, btHeroPad);

}  // namespace gameAPI
