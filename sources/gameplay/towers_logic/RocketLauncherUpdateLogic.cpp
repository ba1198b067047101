/*
 * Drives a rocket turret: bullets first, then aiming and firing, then the sprite, and the base
 * timers last. Since the timers come last, an EMP block that expires in a step still clears the
 * target in that step.
 */
#include "sources/gameplay/towers_logic/RocketLauncherUpdateLogic.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"

namespace towers_logic {

void RocketLauncherUpdateLogic::createSprites() {
    TowerLogicBase::createSprites();
    if (!getSprite()) return;
    getSprite()->addFlags(sfAnimLoop);
    getSprite()->setFrame(0);
}

void RocketLauncherUpdateLogic::shoot() {
    ZEV_ASSERT(mTarget.hasTarget());
    const float flightTime = getFlightTime(mBulletSpeed);
    addTargetBullet(flightTime);
    callLuaObjProc(mOwnerRef, "spawnBulletEffects", flightTime, LuaRef{getTargetRef()}, mAngle);
}

bool RocketLauncherUpdateLogic::update(float dt) {
    stepBullets(dt);
    firingLoop(dt);
    idleRotation(dt);
    changeDirectionFrames(mCurrentDirection);
    if (getSprite()) {
        // Cycle time minus reload is the time since the last shot. With a cycle of 3 and an
        // animation of 1, a reload of 2.5 animates (0.5 passed) and one of 1.5 shows frame 0.
        if (mTarget.hasTarget() && mShootingAnimationTime > mCycleTime - mReload) {
            getSprite()->update(dt);
        } else {
            getSprite()->setFrame(0);
        }
    }
    stepShadowAndPlate();
    return TowerLogicBase::update(dt);
}

}  // namespace towers_logic
