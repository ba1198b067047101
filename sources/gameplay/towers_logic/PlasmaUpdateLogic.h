#pragma once

#include "sources/gameplay/effects/AffectorInterval.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"

namespace towers_logic {

// Hidden until it appears: on a target or once more than half the base is destroyed it plays its appear
// animation, and fires only after the appear delay.
class PlasmaUpdateLogic final : public TowerLogicBase {
public:
    using TowerLogicBase::TowerLogicBase;
    bool update(float dt) override;
    void shoot() override;
    void createSprites() override;
    bool hasAppeared() const override { return mAppear.isFinished(); }

    void setAppeared();
    void setAppearDelay(float seconds) { mAppear = AffectorInterval(0.0f, seconds); }
    void setBulletSpeed(float speed) { mBulletSpeed = speed; }
    void startAppearTowerSprite() { mAnimateHidden = true; }

private:
    void stepHidden(float dt);
    void showTurretLastFrame();

    AffectorInterval mAppear;
    float mBulletSpeed = 1.0f;
    bool mAppearingStarted = false;
    bool mAnimateHidden = false;
};

}  // namespace towers_logic
