#pragma once

#include "sources/gameplay/towers_logic/TowerLogicBase.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace towers_logic {

class TeslaUpdateLogic;

// The first lightning: on a unit it chains to the units around.
class LightningBullet final : public LogicalBullet {
public:
    LightningBullet(TeslaUpdateLogic* tower, UnitUpdateLogic* unit, float delay, float damage, int32_t unitClass);
    LightningBullet(TeslaUpdateLogic* tower, BuildingUpdateLogic* building, float delay, float damage);

private:
    void onHit(const Hit& hit) override;
    TeslaUpdateLogic* mTower;
    int32_t mUnitClass = units::numUnitTypes;
};

// A chained lightning from the first hit unit to another; it chains no further.
class ChildLightningBullet final : public LogicalBullet {
public:
    ChildLightningBullet(TeslaUpdateLogic* tower, UnitUpdateLogic* source, UnitUpdateLogic* unit, float delay,
                         float damage);

private:
    void onHit(const Hit& hit) override;
    TeslaUpdateLogic* mTower;
    // Null once the source ended.
    lifetime::TrackedRef<UnitUpdateLogic> mSource;
};

// Lightning chains; fights by itself in replays too.
class TeslaUpdateLogic final : public TowerLogicBase {
public:
    using TowerLogicBase::TowerLogicBase;
    bool update(float dt) override;
    void shoot() override;

    void setLightningsDelays(float first, float child) {
        mFirstDelay = first;
        mChildDelay = child;
    }
    void setAdditionalAttackRange(float range) { mAdditionalRange = range; }

private:
    friend class LightningBullet;

    float mFirstDelay = 1.0f;
    float mChildDelay = 1.0f;
    float mAdditionalRange = 1.0f;
};

}  // namespace towers_logic
