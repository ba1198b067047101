#pragma once

#include "sources/gameplay/towers_logic/TowerLogicBase.h"

namespace towers_logic {

class MultiRocketUpdateLogic;

// A salvo rocket that splashes around the hit target.
class MultiRocketBullet final : public LogicalBullet {
public:
    MultiRocketBullet(MultiRocketUpdateLogic* tower, UnitUpdateLogic* unit, float flightTime, float damage);
    MultiRocketBullet(MultiRocketUpdateLogic* tower, BuildingUpdateLogic* building, float flightTime, float damage);

private:
    void onHit(const Hit& hit) override;
    MultiRocketUpdateLogic* mTower;
};

// Fires prepared salvos: the script prepares the tower (state 1) and marks it ready (state 2).
class MultiRocketUpdateLogic final : public TowerLogicBase {
public:
    enum PrepareState : int32_t {
        prepareIdle = 0,
        preparePreparing,
        prepareReady,
    };

    using TowerLogicBase::TowerLogicBase;
    bool update(float dt) override;
    void shoot() override;
    // The firing loop, shots only when ready.
    virtual void firingStep(float dt);

    void setTimeToTarget(float seconds) { mTimeToTarget = seconds; }
    void setShootingAnimationTotalTime(float seconds) { mShootingAnimationTime = seconds; }
    void setSplashRange(float range) { mSplashRange = range; }
    void setPrepareForAttackState(int32_t prepareState);
    int32_t getPrepareForAttackState() const { return mPreparedForAttackState; }

private:
    friend class MultiRocketBullet;
    // Splash damage around the hit place; answers the objects splashed.
    int32_t splash(const LogicalBullet& rocket, const Vec2& where, bool onUnit);

    float mTimeToTarget = 1.0f;
    float mShootingAnimationTime = 1.0f;
    float mSplashRange = 0.0f;
    int32_t mPreparedForAttackState = prepareIdle;
};

}  // namespace towers_logic
