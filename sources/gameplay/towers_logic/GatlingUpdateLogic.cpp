/*
 * Hits its target at once, without bullets: shoot starts the script's hit animation and then
 * inflicts the damage. Each update runs the firing loop before it picks the turret's frames.
 */
#include "sources/gameplay/towers_logic/GatlingUpdateLogic.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"

namespace towers_logic {

void GatlingUpdateLogic::leaveBattle() {
    destroySprites();
    TowerLogicBase::leaveBattle();
}

void GatlingUpdateLogic::createSprites() {
    TowerLogicBase::createSprites();
    if (getSprite()) getSprite()->addFlags(sfAnimLoop);
}

void GatlingUpdateLogic::shoot() {
    ZEV_ASSERT(mTarget.hasTarget());
    // Worked out before the script call, which could change the target.
    const float damage = getTargetDamage();
    callLuaObjProc(mOwnerRef, "startHitAnimation", LuaRef{getTargetRef()});
    mTarget.inflictDamage(getTowerType(), damage);
}

bool GatlingUpdateLogic::update(float dt) {
    firingLoop(dt);
    idleRotation(dt);
    changeDirectionFrames(mCurrentDirection);
    if (getSprite()) {
        if (mTarget.hasTarget()) {
            getSprite()->update(dt);
        } else {
            // Without a target the looped animation rests on its first frame.
            getSprite()->setFrame(0);
        }
    }
    stepShadowAndPlate();
    return TowerLogicBase::update(dt);
}

}  // namespace towers_logic
