/*
 * Fires lightning that lands after a delay and then jumps from a hit unit to the units near it.
 * shoot puts a LightningBullet into the tower's bullet list, stepBullets brings it to its hit, and
 * onHit adds one ChildLightningBullet per valid neighbour to the same list. A child only starts
 * its effect on hitting, so the chain ends there, and a hit on a building starts none.
 */
#include "sources/gameplay/towers_logic/TeslaUpdateLogic.h"

#include <memory>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace towers_logic {

LightningBullet::LightningBullet(TeslaUpdateLogic* tower, UnitUpdateLogic* unit, float delay, float damage,
                                 int32_t unitClass)
    : LogicalBullet(unit, delay, damage, tower->getTowerType()), mTower(tower), mUnitClass(unitClass) {}

LightningBullet::LightningBullet(TeslaUpdateLogic* tower, BuildingUpdateLogic* building, float delay, float damage)
    : LogicalBullet(building, delay, damage, tower->getTowerType()), mTower(tower) {}

void LightningBullet::onHit(const Hit& hit) {
    mTower->startAttackSound();
    if (!hit.onUnit) {
        const BuildingUpdateLogic* building = mBuilding.get();
        callLuaObjProc(mTower->getOwnerRef(), "startFirstLightningFx", LuaRef{building ? building->getOwnerRef() : -1});
        return;
    }
    const UnitUpdateLogic* unit = mUnit.get();
    callLuaObjProc(mTower->getOwnerRef(), "startFirstLightningFx", LuaRef{unit ? unit->getOwnerRef() : -1});
    // Computed at the moment of the hit and for the class of the first unit, so its favourite
    // coefficient carries over to the children whatever their own class is.
    const float damage = mTower->getShotDamage(mUnitClass);
    const int32_t targetType = mTower->getTarget().getTargetType();
    const UnitUpdateLogic* hitUnit = mUnit.get();
    unit_grid::forEachNear(hit.where, mTower->mAdditionalRange, [&](UnitUpdateLogic* near) {
        // The first unit has had its damage and is left out. A tower dead zone of 0 is passed, yet
        // a unit's own robomine dead zone still applies, measured from the place of the hit.
        if (near == hitUnit || !isValidUnitTarget(near, hit.where, targetType, mTower->mAdditionalRange, 0.0f))
            return;
        // The source is the hit unit while it stands: one that ended meanwhile is none.
        mTower->addBullet(
            std::make_unique<ChildLightningBullet>(mTower, mUnit.get(), near, mTower->mChildDelay, damage));
    });
}

ChildLightningBullet::ChildLightningBullet(TeslaUpdateLogic* tower, UnitUpdateLogic* source, UnitUpdateLogic* unit,
                                           float delay, float damage)
    : LogicalBullet(unit, delay, damage, tower->getTowerType()), mTower(tower), mSource(source) {}

void ChildLightningBullet::onHit(const Hit&) {
    const UnitUpdateLogic* source = mSource.get();
    const UnitUpdateLogic* unit = mUnit.get();
    callLuaObjProc(mTower->getOwnerRef(), "startSmallChildLightningFx", LuaRef{source ? source->getOwnerRef() : -1},
                   LuaRef{unit ? unit->getOwnerRef() : -1});
}

void TeslaUpdateLogic::shoot() {
    ZEV_ASSERT(mTarget.hasTarget());
    if (getSprite()) getSprite()->setFrame(0);
    callLuaObjProc(mOwnerRef, "startedAttack", getSprite());
    const float damage = getTargetDamage();
    if (mTarget.getMode() == Target::modeUnits) {
        if (UnitUpdateLogic* unit = mTarget.getUnit())
            addBullet(std::make_unique<LightningBullet>(this, unit, mFirstDelay, damage, unit->getUnitCType()));
    } else if (BuildingUpdateLogic* building = mTarget.getBuilding()) {
        addBullet(std::make_unique<LightningBullet>(this, building, mFirstDelay, damage));
    }
}

bool TeslaUpdateLogic::update(float dt) {
    stepBullets(dt);
    // Passing true makes the tower search and reload in replays as well, unlike firingLoop.
    if (canAttack() && acquireTarget(dt, true)) {
        turnToTarget();
        // Fires as many shots as the step has made due: with a cycle of 0.5, a reload of -0.6 goes
        // to -0.1 and then 0.4, which is two shots. The target is tested again each time because
        // shoot calls a script.
        while (mReload <= 0.0f && mTarget.isAlive()) {
            mReload += mCycleTime;
            // A cycle of 0 or less fires once per step.
            if (mCycleTime <= 0.0f) mReload = 0.001f;
            shoot();
        }
    }
    if (getSprite()) getSprite()->update(dt);
    stepShadowAndPlate();
    idleRotation(dt);
    return TowerLogicBase::update(dt);
}

}  // namespace towers_logic
