/*
 * Declares the buildings that defend a base: the towers and the wall. The towers share one base
 * class, which holds the attack-time health rule and the static config getters, while the concrete
 * kinds differ by building type. That type selects both the config entry and the matching module,
 * so each concrete tower has to report its own.
 */
#pragma once

#include "sources/gameAPI/logic/buildings/LeafBuilding.h"

namespace gameAPI {

// A tower: defends the base in battle. In an attack an active health module of its kind raises its health.
class BaseTower : public Building {
public:
    BuildingGroup getBuildingGroup() const override { return bgTower; }
    // Runs the base calculation first and then scales its result, so an override further down must
    // call this version to keep the module bonus.
    void updateLevelParams() override;

    // The "towers" document by type and level.
    static int32_t getInfo_targetType(BuildingType type, int32_t level);
    static int32_t getInfo_damageType(BuildingType type, int32_t level);
    static float getInfo_splashSize(BuildingType type, int32_t level);
    static int32_t getInfo_priorityTarget(BuildingType type, int32_t level);
    // numUnitTypes for "none".
    static int32_t getInfo_favoriteUnit(BuildingType type, int32_t level);
    // Falls back to 1, which leaves a multiplied damage unchanged, whereas the other float getters
    // fall back to 0.
    static float getInfo_favoriteDamageCoef(BuildingType type, int32_t level);
    static float getInfo_maxDist(BuildingType type, int32_t level);
    static float getInfo_minDist(BuildingType type, int32_t level);
    static int32_t getInfo_DPS(BuildingType type, int32_t level);
    static float getInfo_shotSpeed(BuildingType type, int32_t level);

protected:
    // Protected, so a tower is created only through a derived class.
    BaseTower(int32_t uid, StarBase* starBase) : Building(uid, starBase) {}
};

ZEV_LEAF_BUILDING(GattlingTower, BaseTower, btGattlingTower);
ZEV_LEAF_BUILDING(RocketLauncher, BaseTower, btRocketLauncher);
ZEV_LEAF_BUILDING(MultiRocket, BaseTower, btMultiRocket);
ZEV_LEAF_BUILDING(AntiAircraftTower, BaseTower, btAntiAircraftTower);
ZEV_LEAF_BUILDING(TeslaTower, BaseTower, btTeslaTower);
ZEV_LEAF_BUILDING(PlasmaTower, BaseTower, btPlasmaTower);
// The _am kinds name the plain tower where the plain kinds name BaseTower, so the plain
// declarations have to come first.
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
