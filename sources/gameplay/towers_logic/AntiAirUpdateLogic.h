#pragma once

#include "sources/gameplay/towers_logic/TowerLogicBase.h"

namespace towers_logic {

// Fires 0.3 s after a shot is due (several due shots make one), with a bullet to each unit around the target.
class AntiAirUpdateLogic final : public TowerLogicBase {
public:
    static constexpr float kFireDelay = 0.3f;

    using TowerLogicBase::TowerLogicBase;
    bool update(float dt) override;
    void shoot() override;
    void createSprites() override;

    void setBulletSpeed(float speed) { mBulletSpeed = speed; }
    void setShootingAnimationTotalTime(float seconds) { mShootingAnimationTime = seconds; }
    void setSplashRange(float range) { mSplashRange = range; }
    float getFireDelay() const { return mFireDelay; }

private:
    void stepFireDelay(float dt);
    void animateTurret(float dt);
    // A rotating tower's shadow for the new direction, in the old one's place.
    void rebuildShadow(int32_t direction);

    float mBulletSpeed = 1.0f;
    float mFireDelay = 0.0f;
    float mSplashRange = 0.0f;
    float mShootingAnimationTime = 1.0f;
    bool mTurretAnimating = false;
    int32_t mCurrentDirection = -1;
};

}  // namespace towers_logic
