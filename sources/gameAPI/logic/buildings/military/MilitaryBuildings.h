#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/buildings/military/TechCenter.h"

namespace gameAPI {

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
    // A finished level changes the unit times of every star port's queue.
    bool onUpgradeProcessFinished(UpgradeProcess* process) override;
    // Unit production speed of the building's level.
    float getProductionSpeedCoef() const { return getInfo_productionSpeedCoef(mLevel); }
    static float getInfo_productionSpeedCoef(int32_t level);
};
ZEV_LEAF_BUILDING(CorporateHQ, Building, btCorporateHQ);

ZEV_LEAF_BUILDING(HeroPad, Building, btHeroPad);

}  // namespace gameAPI
