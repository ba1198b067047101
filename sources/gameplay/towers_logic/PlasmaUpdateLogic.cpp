/*
 * Keeps a tower invisible until there is cause to show it, then lets it fight with the shared
 * firing loop. Each step moves the bullets and the base timers first, then takes one of two ways:
 * a hidden tower looks for a cause and advances mAppear, an appeared one aims, fires and turns
 * idly. The end of the mAppear interval is what switches between the two, through hasAppeared.
 */
#include "sources/gameplay/towers_logic/PlasmaUpdateLogic.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameplay/towers_logic/battle_state.h"

namespace towers_logic {

namespace {

constexpr int32_t kAppearAtDestroyedPercent = 50;

}  // namespace

void PlasmaUpdateLogic::createSprites() {
    TowerLogicBase::createSprites();
    if (getSprite()) getSprite()->setAlpha(0.0f);
    if (getShadowSprite()) getShadowSprite()->setAlpha(0.0f);
    if (!hasAppeared()) return;
    if (getSprite()) getSprite()->setAlpha(1.0f);
    if (getShadowSprite()) getShadowSprite()->setAlpha(mShadowAlpha);
}

void PlasmaUpdateLogic::showTurretLastFrame() {
    if (getSprite()) getSprite()->setFrame(getSprite()->getNumFrames() - 1);
}

void PlasmaUpdateLogic::setAppeared() {
    mAppearingStarted = true;
    mAppear.setTime(mAppear.getEnd());
    if (getSprite()) getSprite()->setAlpha(1.0f);
    showTurretLastFrame();
    if (getShadowSprite()) getShadowSprite()->setAlpha(mShadowAlpha);
}

void PlasmaUpdateLogic::shoot() {
    ZEV_ASSERT(mTarget.hasTarget());
    const float flightTime = getFlightTime(mBulletSpeed);
    addTargetBullet(flightTime);
    callLuaObjProc(mOwnerRef, "spawnBulletEffects", flightTime, LuaRef{getTargetRef()});
    callLuaObjProc(mOwnerRef, "startShootFx", getSprite());
}

void PlasmaUpdateLogic::stepHidden(float dt) {
    // In a replay no target is searched for here, but one that is already set still starts the
    // appearance. The reload does not run while the tower is hidden.
    if (!isReplay()) mTarget.update(getCenter(), getTowerModel(), mAttackRange, mDeadZone);
    if (mEmpTime > 0.0f) mTarget.clear(getTowerModel());
    if (!mAppearingStarted) {
        const gameAPI::AttackInfo* attack = battle_state::attackInfo();
        // Exactly 50 percent is not enough, 51 is. Without attack info only a target can start the
        // appearance.
        const bool baseFalling = attack && attack->getDestroyedPercent() > kAppearAtDestroyedPercent;
        if (!mTarget.hasTarget() && !baseFalling) {
            if (mAnimateHidden && getSprite()) getSprite()->update(dt);
            return;
        }
        // Set once, so losing the target or an EMP block no longer stops the appearance.
        mAppearingStarted = true;
        callLuaObjProc(mOwnerRef, "startAppearAnimation", getSprite(), getShadowSprite());
        if (getSprite()) getSprite()->setFrame(0);
    }
    mAppear.advance(dt);
    if (mAppear.isFinished()) {
        setAppeared();
    } else if (mAnimateHidden && getSprite()) {
        getSprite()->update(dt);
    }
}

bool PlasmaUpdateLogic::update(float dt) {
    stepBullets(dt);
    // Timers run before aiming, so an EMP block that expires in this step no longer clears the
    // target below.
    TowerLogicBase::update(dt);
    if (hasAppeared()) {
        firingLoop(dt);
        idleRotation(dt);
        showTurretLastFrame();
    } else {
        stepHidden(dt);
    }
    stepShadowAndPlate();
    return true;
}

}  // namespace towers_logic
