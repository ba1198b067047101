#pragma once

#include "sources/gameplay/towers_logic/TowerLogicBase.h"

namespace towers_logic {

// Rockets that fly at a speed; the turret animates in the first part of each cycle.
class RocketLauncherUpdateLogic final : public TowerLogicBase {
public:
    using TowerLogicBase::TowerLogicBase;
    bool update(float dt) override;
    void shoot() override;
    void createSprites() override;

    void setBulletSpeed(float speed) { mBulletSpeed = speed; }
    void setShootingAnimationTotalTime(float seconds) { mShootingAnimationTime = seconds; }

private:
    float mBulletSpeed = 1.0f;
    float mShootingAnimationTime = 1.0f;
    int32_t mCurrentDirection = -1;
};

}  // namespace towers_logic
