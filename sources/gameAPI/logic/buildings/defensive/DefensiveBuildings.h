#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

// A tower: defends the base in battle.
class BaseTower : public Building {
public:
    BuildingGroup getBuildingGroup() const override { return bgTower; }

protected:
    BaseTower(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

ZEV_LEAF_BUILDING(GattlingTower, BaseTower, btGattlingTower);
ZEV_LEAF_BUILDING(RocketLauncher, BaseTower, btRocketLauncher);
ZEV_LEAF_BUILDING(MultiRocket, BaseTower, btMultiRocket);
ZEV_LEAF_BUILDING(AntiAircraftTower, BaseTower, btAntiAircraftTower);
ZEV_LEAF_BUILDING(TeslaTower, BaseTower, btTeslaTower);
ZEV_LEAF_BUILDING(PlasmaTower, BaseTower, btPlasmaTower);
ZEV_LEAF_BUILDING(GattlingTower_am, GattlingTower, btGattlingTower_am);
ZEV_LEAF_BUILDING(RocketLauncher_am, RocketLauncher, btRocketLauncher_am);
ZEV_LEAF_BUILDING(MultiRocket_am, MultiRocket, btMultiRocket_am);
ZEV_LEAF_BUILDING(AntiAircraftTower_am, AntiAircraftTower, btAntiAircraftTower_am);
ZEV_LEAF_BUILDING(TeslaTower_am, TeslaTower, btTeslaTower_am);
ZEV_LEAF_BUILDING(PlasmaTower_am, PlasmaTower, btPlasmaTower_am);

// Walls do not count towards the destruction percentage of an attack.
class Wall : public Building {
public:
    Wall(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
    BuildingType getBuildingType() const override { return btWall; }
    BuildingGroup getBuildingGroup() const override { return bgWall; }
    bool isExcludedFromDestruction() const override { return true; }
};

}  // namespace gameAPI
