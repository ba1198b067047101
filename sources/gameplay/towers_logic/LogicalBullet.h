#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

class BuildingUpdateLogic;
class UnitUpdateLogic;

namespace towers_logic {

// A shot in flight: when its time runs out it damages its target (a unit only while the battle lasts, a
// building in any status). Kinds add what happens after the hit.
class LogicalBullet {
public:
    LogicalBullet(UnitUpdateLogic* unit, float timeLeft, float damage, int32_t towerType);
    LogicalBullet(BuildingUpdateLogic* building, float timeLeft, float damage, int32_t towerType);
    virtual ~LogicalBullet() = default;
    LogicalBullet(const LogicalBullet&) = delete;
    LogicalBullet& operator=(const LogicalBullet&) = delete;

    // False once it has hit.
    bool update(float dt);

    UnitUpdateLogic* getUnit() const { return mUnit; }
    BuildingUpdateLogic* getBuilding() const { return mBuilding; }
    float getTimeLeft() const { return mTimeLeft; }
    float getDamage() const { return mDamage; }
    // An ended logic is no target any more; kinds also drop it as their source.
    virtual void forget(const UnitUpdateLogic* unit);
    void forget(const BuildingUpdateLogic* building);

protected:
    // Where the target stood when the bullet arrived.
    struct Hit {
        Vec2 where;
        bool onUnit;
    };
    // After the hit's damage; the targets may have ended meanwhile (then they are null).
    virtual void onHit(const Hit&) {}

    float mTimeLeft;
    float mDamage;
    UnitUpdateLogic* mUnit = nullptr;
    BuildingUpdateLogic* mBuilding = nullptr;
    int32_t mTowerType;
};

}  // namespace towers_logic
