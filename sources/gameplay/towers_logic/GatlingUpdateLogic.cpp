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
    if (mTurret) mTurret->addFlags(sfAnimLoop);
}

void GatlingUpdateLogic::shoot() {
    ZEV_ASSERT(mTarget.hasTarget());
    const float damage = getTargetDamage();
    callLuaObjProc(mOwnerRef, "startHitAnimation", LuaRef{getTargetRef()});
    mTarget.inflictDamage(getTowerType(), damage);
}

bool GatlingUpdateLogic::update(float dt) {
    firingLoop(dt);
    idleRotation(dt);
    changeDirectionFrames(mCurrentDirection);
    if (mTurret) {
        if (mTarget.hasTarget()) {
            mTurret->update(dt);
        } else {
            mTurret->setFrame(0);
        }
    }
    stepShadowAndPlate();
    return TowerLogicBase::update(dt);
}

}  // namespace towers_logic
