#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace towers_logic {

// A shot in flight: when its time runs out it damages its target (a unit only while the battle lasts, a
// building in any status). Kinds add what happens after the hit. The target is held by tracked reference: one
// that ended meanwhile is hit no more.
class LogicalBullet {
public:
    LogicalBullet(UnitUpdateLogic* unit, float timeLeft, float damage, int32_t towerType);
    LogicalBullet(BuildingUpdateLogic* building, float timeLeft, float damage, int32_t towerType);
    virtual ~LogicalBullet() = default;
    LogicalBullet(const LogicalBullet&) = delete;
    LogicalBullet& operator=(const LogicalBullet&) = delete;

    // False once it has hit.
    bool update(float dt);

    UnitUpdateLogic* getUnit() const { return mUnit.get(); }
    BuildingUpdateLogic* getBuilding() const { return mBuilding.get(); }
    float getTimeLeft() const { return mTimeLeft; }
    float getDamage() const { return mDamage; }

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
    lifetime::TrackedRef<UnitUpdateLogic> mUnit;
    lifetime::TrackedRef<BuildingUpdateLogic> mBuilding;
    int32_t mTowerType;
};

}  // namespace towers_logic
