/*
 * Runs a tower whose shots leave in two stages: a due reload only starts the fire delay, and shoot
 * runs when that delay has passed, if the target still lives. The shot then sends one bullet to
 * the target and one to each valid unit in splash range. Turret frames and the shadow follow the
 * direction at the end of the step.
 */
#include "sources/gameplay/towers_logic/AntiAirUpdateLogic.h"

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameplay/towers_logic/name_format.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace towers_logic {

namespace {

constexpr int32_t kShadowLayer = 1010;
// A shot that found no target waits for the next step.
constexpr float kRetryDelay = 0.0001f;

}  // namespace

void AntiAirUpdateLogic::createSprites() {
    TowerLogicBase::createSprites();
    if (getSprite()) getSprite()->setFrame(0);
}

void AntiAirUpdateLogic::shoot() {
    if (mTarget.getMode() != Target::modeUnits) return;
    UnitUpdateLogic* target = mTarget.getUnit();
    if (!target) return;
    turnToTarget();
    mTurretAnimating = true;
    if (getSprite()) getSprite()->setFrame(0);
    const float flightTime = getFlightTime(mBulletSpeed);
    // Taken before the bullet and script calls; after them target is only compared, no longer
    // read.
    const Vec2 where = target->getCenter();
    addTargetBullet(flightTime);
    callLuaObjProc(mOwnerRef, "spawnBulletEffects", flightTime, LuaRef{getTargetRef()}, mAngle);
    mIdleTimer = 0.0f;
    int32_t splashed = 0;
    if (mSplashRange > 0.001f) {
        const int32_t targetType = mTarget.getTargetType();
        unit_grid::forEachNear(where, mSplashRange, [&](UnitUpdateLogic* unit) {
            // Made before the validity check, so that a unit that ended during it gets no bullet.
            const unit_grid::Handle handle(unit);
            if (unit == target || !isValidUnitTarget(unit, where, targetType, mSplashRange, 0.0f)) return;
            if (!handle.get()) return;
            addUnitBullet(unit, flightTime, getShotDamage(unit->getUnitCType()));
            ++splashed;
        });
    }
    // The target counts too: two units splashed make 3 hits.
    countHits(splashed + 1);
}

void AntiAirUpdateLogic::stepFireDelay(float dt) {
    if (mFireDelay <= 0.0f) return;
    mFireDelay -= dt;
    if (mFireDelay > 0.0f) return;
    if (mTarget.isAlive()) {
        shoot();
        startAttackSound();
    } else {
        // A value above 0 keeps the shot pending; at 0 or below the next step would take it as no
        // shot at all and drop it.
        mFireDelay = kRetryDelay;
    }
}

void AntiAirUpdateLogic::rebuildShadow(int32_t direction) {
    TowerLogicBase::Name name;
    if (!name_format::print(name, mShadowFormat.c_str(), mVisualLevel, direction + 1)) return;
    float alpha = mShadowAlpha;
    Vec2 centre = getWorldPoint() + mTurretOffset;
    // Alpha and centre are read before the old sprite is removed. Centring keeps the place when
    // the new picture has another size: x 100 and width 40 give centre 120.
    if (Sprite* shadow = getShadowSprite()) {
        alpha = shadow->getAlpha();
        centre = Vec2(shadow->getX() + shadow->getWidth() * 0.5f, shadow->getY() + shadow->getHeight() * 0.5f);
        Sprite::remove(shadow);
    }
    mShadowName = name;
    mShadow = lifetime::TrackedRef<Sprite>(placed_sprites::createSprite(name.c_str(), kShadowLayer, centre.x, centre.y, 0,
                                                              placed_sprites::afCenterX | placed_sprites::afCenterY,
                                                              true));
    if (getShadowSprite()) getShadowSprite()->setAlpha(alpha);
}

void AntiAirUpdateLogic::animateTurret(float dt) {
    const int32_t before = mCurrentDirection;
    changeDirectionFrames(mCurrentDirection);
    if (mCurrentDirection != before && mCanRotate) rebuildShadow(mCurrentDirection);
    if (!getSprite()) return;
    // Stops on the last frame, which stays until the next shot sets frame 0.
    if (mTurretAnimating && getSprite()->getCurFrame() >= getSprite()->getNumFrames() - 1) mTurretAnimating = false;
    if (mTurretAnimating) getSprite()->update(dt);
}

bool AntiAirUpdateLogic::update(float dt) {
    if (const gameAPI::BaseTower* tower = getTowerModel(); tower && tower->isDestroyed()) return false;
    stepBullets(dt);
    stepFireDelay(dt);
    if (canAttack() && acquireTarget(dt, true) && mReload < 0.0f) {
        while (mReload < 0.0f) reloadOnce();
        // Set after stepFireDelay, so this step's dt is not taken off. With steps of 0.2 s it goes
        // 0.3, 0.1, -0.1 and fires in the second step after this one.
        mFireDelay = kFireDelay;
    }
    idleRotation(dt);
    animateTurret(dt);
    stepShadowAndPlate();
    return TowerLogicBase::update(dt);
}

}  // namespace towers_logic
