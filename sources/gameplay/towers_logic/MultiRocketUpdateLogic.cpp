/*
 * Fires rockets that damage their target on arrival and then splash what stands around the point
 * of impact, units or buildings according to what was hit. The tower fires only in the ready
 * state, which scripts reach through preparing; update asks them to prepare when a target appears
 * and to go idle when it is lost. Hits are counted when a rocket lands, not when it is launched.
 */
#include "sources/gameplay/towers_logic/MultiRocketUpdateLogic.h"

#include <memory>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace towers_logic {

MultiRocketBullet::MultiRocketBullet(MultiRocketUpdateLogic* tower, UnitUpdateLogic* unit, float flightTime,
                                     float damage)
    : LogicalBullet(unit, flightTime, damage, tower->getTowerType()), mTower(tower) {}

MultiRocketBullet::MultiRocketBullet(MultiRocketUpdateLogic* tower, BuildingUpdateLogic* building,
                                     float flightTime, float damage)
    : LogicalBullet(building, flightTime, damage, tower->getTowerType()), mTower(tower) {}

void MultiRocketBullet::onHit(const Hit& hit) {
    // A tower that can't attack at impact splashes nothing, but the rocket's own hit still counts
    // as 1.
    const int32_t splashed = mTower->canAttack() ? mTower->splash(*this, hit.where, hit.onUnit) : 0;
    mTower->countHits(splashed + 1);
}

int32_t MultiRocketUpdateLogic::splash(const LogicalBullet& rocket, const Vec2& where, bool onUnit) {
    int32_t splashed = 0;
    const int32_t type = getTowerType();
    if (onUnit) {
        // Already damaged by the rocket itself, so it is left out here; null if that damage ended
        // it.
        const UnitUpdateLogic* hitUnit = rocket.getUnit();
        const int32_t targetType = mTarget.getTargetType();
        unit_grid::forEachNear(where, mSplashRange, [&](UnitUpdateLogic* unit) {
            const unit_grid::Handle handle(unit);
            if (unit == hitUnit || !isValidUnitTarget(unit, where, targetType, mSplashRange, 0.0f)) return;
            const float damage = getShotDamage(unit->getUnitCType());
            ++splashed;
            reportDamage(type, damage);
            // The report may end the unit, so it is looked up again; it stays in the count either
            // way.
            if (UnitUpdateLogic* listed = handle.get()) listed->receiveDamage(damage);
        });
        return splashed;
    }
    const BuildingUpdateLogic* hitBuilding = rocket.getBuilding();
    BuildingUpdateLogic::buildings().forEach([&](BuildingUpdateLogic* building) {
        if (building == hitBuilding ||
            !isValidBuildingTarget(building, where, Target::modeBuildings, mSplashRange, 0.0f))
            return;
        const float damage = getShotDamage();
        // Address and serial together identify the building after the report, as a new one could
        // stand at the same address.
        const uint64_t serial = building->getSerial();
        ++splashed;
        reportDamage(type, damage);
        if (BuildingUpdateLogic::buildings().contains(building, serial)) building->receiveDamage(damage);
    });
    return splashed;
}

void MultiRocketUpdateLogic::setPrepareForAttackState(int32_t prepareState) {
    // Preparing may follow any state, while idle and ready may follow only preparing; going from
    // idle straight to ready raises the assertion.
    const bool allowed = prepareState == preparePreparing ||
                         (prepareState == prepareIdle && mPreparedForAttackState == preparePreparing) ||
                         (prepareState == prepareReady && mPreparedForAttackState == preparePreparing);
    if (!allowed) {
        __zev_assert(__FILE__, __LINE__,
                     "prepareState==1 || (prepareState==0 && mPreparedForAttackState==1) || (prepareState==2 && "
                     "mPreparedForAttackState==1)");
    }
    mPreparedForAttackState = prepareState;
}

void MultiRocketUpdateLogic::shoot() {
    if (getSprite()) getSprite()->setFrame(0);
    ZEV_ASSERT(mTarget.hasTarget());
    // The target's damage is fixed at launch, while splash damage is worked out at impact.
    const float damage = getTargetDamage();
    if (mTarget.getMode() == Target::modeUnits) {
        if (UnitUpdateLogic* unit = mTarget.getUnit())
            addBullet(std::make_unique<MultiRocketBullet>(this, unit, mTimeToTarget, damage));
    } else if (BuildingUpdateLogic* building = mTarget.getBuilding()) {
        addBullet(std::make_unique<MultiRocketBullet>(this, building, mTimeToTarget, damage));
    }
    callLuaObjProc(mOwnerRef, "spawnBulletEffects", mTimeToTarget, LuaRef{getTargetRef()}, mAngle);
}

void MultiRocketUpdateLogic::firingStep(float dt) { firingLoop(dt, mPreparedForAttackState == prepareReady); }

bool MultiRocketUpdateLogic::update(float dt) {
    const bool hasTarget = mTarget.hasTarget();
    // While preparing, neither script call is made, even if the target is lost; the idle call
    // waits until the state is ready.
    if (hasTarget && mPreparedForAttackState == prepareIdle) callLuaObjProc(mOwnerRef, "prepareForAttack");
    if (!hasTarget && mPreparedForAttackState == prepareReady) callLuaObjProc(mOwnerRef, "setupIdleState");
    // Bullets move before firing, so a rocket launched in this step keeps its full flight time.
    stepBullets(dt);
    firingStep(dt);
    idleRotation(dt);
    if (getSprite()) {
        // Cycle time less reload is the time since the shot: with a cycle of 2 s and 1.5 s left it
        // is 0.5 s, so an animation of 1 s still plays; with 0.8 s left it is 1.2 s and frame 0
        // shows.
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
