#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace gameAPI {
class Building;
}

namespace towers_logic {

// Whether a unit may be aimed at from a point: alive, attacking, of the target type, within the range and
// outside the dead zone (at least the unit's own robomine dead zone).
bool isValidUnitTarget(UnitUpdateLogic* unit, const Vec2& from, int32_t targetType, float range, float deadZone);
// Whether a building may be aimed at in the mode from a point: bound, no wall, standing, not hacking, appeared,
// within the range and outside the dead zone. Only the buildings mode aims at buildings.
bool isValidBuildingTarget(const BuildingUpdateLogic* building, const Vec2& from, int32_t mode, float range,
                           float deadZone);

// A tower's target: a unit (normal mode) or a building (hacked mode). A valid target is kept until it is no
// longer valid, then the nearest valid one is taken. Both are held by tracked reference: a target that ends
// (a script, the battle's end) is no target any more, whether or not the tower is listed.
class Target {
public:
    enum Mode : int32_t {
        modeUnits = 0,
        modeBuildings = 1,
    };

    virtual ~Target() = default;

    bool hasTarget() const { return mMode == modeUnits ? mUnit.get() != nullptr : mBuilding.get() != nullptr; }
    // The target of the current mode is a living unit or a standing building.
    bool isAlive() const;
    void update(const Vec2& centre, const gameAPI::Building* model, float range, float deadZone);
    void clear(const gameAPI::Building* model);
    // Radians from the point towards the target; 0 without target.
    float getAngle(const Vec2& from) const;
    Vec2 getCenter() const;
    // Analytics call, then the damage to the target of the current mode.
    void inflictDamage(int32_t towerType, float damage);
    // The target's script reference (-1 without target).
    int32_t getScriptRef() const;

    void setUnit(UnitUpdateLogic* unit);
    void setBuilding(BuildingUpdateLogic* building);
    void setMode(Mode mode) { mMode = mode; }
    Mode getMode() const { return mMode; }
    UnitUpdateLogic* getUnit() const { return mUnit.get(); }
    BuildingUpdateLogic* getBuilding() const { return mBuilding.get(); }
    void setTargetType(int32_t type) { mTargetType = type; }
    int32_t getTargetType() const { return mTargetType; }

private:
    static void record(const gameAPI::Building* model, int32_t uid, bool unitTarget);

    Mode mMode = modeUnits;
    lifetime::TrackedRef<UnitUpdateLogic> mUnit;
    int32_t mTargetType = 2;
    lifetime::TrackedRef<BuildingUpdateLogic> mBuilding;
};

// The analytics call of every hit: "onAnalyticsReceiveDamage"(damage, tower type in protocol numbers).
void reportDamage(int32_t towerType, float damage);

}  // namespace towers_logic
