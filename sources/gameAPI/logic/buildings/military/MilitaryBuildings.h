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

ZEV_LEAF_BUILDING(CommandCenter, Building, btCommandCenter);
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
};

ZEV_LEAF_BUILDING(TechCenter, Building, btTechCenter);
ZEV_LEAF_BUILDING(HeroPad, Building, btHeroPad);

}  // namespace gameAPI
