/*
 * Steps a living hero through abilities, buffs, path, wall portal effects and shield, then places
 * its sprites and hangs the 3D model on the first of them. The model has to be made by
 * addHeroEntity before the animation and scale calls have an effect, since they return early
 * without one. Speeds set by setMainAnimationsSpeed are just stored, and startAnimation passes
 * them to the model. A hero sits in the unit list through the base constructor and in gHeroes
 * through its own, and leaveBattle undoes both.
 */
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/hero3d/hero3d.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace {

LogicRegistry<HeroUpdateLogic, HeroUpdateLogic::kMaxHeroes> gHeroes;

// Last index of the 16-entry speed arrays. The initial animation index 255 lies beyond it, so it
// is skipped until addHeroEntity assigns real ones.
constexpr int32_t kMaxAnimation = 15;

}  // namespace

HeroUpdateLogic::HeroUpdateLogic(GamePosition* position, UnitPath* path)
    : UnitUpdateLogic(position, path, true), mHeroListed(gHeroes.add(this)) {}

// Clearing mHeroListed and mEntity makes a second call harmless here. The muzzle pointers keep
// their old values, but followEntity and startAnimation both return on a null mEntity before they
// touch them.
void HeroUpdateLogic::leaveBattle() {
    if (mHeroListed) gHeroes.remove(this);
    mHeroListed = false;
    if (mEntity) Entity::remove(mEntity);
    mEntity = nullptr;
    UnitUpdateLogic::leaveBattle();
}

bool HeroUpdateLogic::update(float dt) {
    if (mState == stateAlive) {
        // Abilities go first, so a buff that one of them adds is already counted down by stepBuffs
        // in this same step.
        for (auto& ability : mAbilities) ability->update(dt);
        if (mHasShield && !mUseShield && !mIsReplay) shieldOn();
        stepBuffs(dt);
        stepPath(dt, true);
        checkWallPortal();
        stepShield(dt);
        if (mIsEnemy && getUnitCType() == units::utProtoplasmemitter) callLuaObjProc(mOwnerRef, "onMakeHeal", dt);
    }
    // Runs in every state, so unlike the base update a dead hero still has its sprites and model
    // stepped.
    updateSprites(dt);
    return true;
}

int32_t HeroUpdateLogic::getUnitCType() {
    // numUnitTypes marks a type not yet asked for; a valid answer is kept and the script is not
    // called again.
    if (mHeroUnitCType < units::numUnitTypes) return mHeroUnitCType;
    const int32_t type = callLuaObjFunc<int32_t>(mOwnerRef, "getUnitCType");
    // By hand: the script's answer goes back either way; only keeping it waits on the object.
    if (!hasEnded()) mHeroUnitCType = type;
    return type;
}

void HeroUpdateLogic::checkWallPortal() {
    const UnitPath* path = getPath();
    // The map is looked at once per waypoint. The initial -1 differs from index 0, so the first
    // waypoint is checked too.
    if (!path || path->getIndex() == mLastWaypoint) return;
    const Vec2 position = path->getPosition();
    const bool wall =
        pathFinder::getWeight(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y)) > 1.0f;
    // Going from one wall cell to the next ends the old effect and spawns a new one at the new
    // position. Waypoint weights 1, 2, 2, 1 give nothing, spawn, finish and spawn, then finish.
    if (wall) {
        if (mInWallPortal) callLuaObjProc(mOwnerRef, "onFinishWallPortalFX");
        callLuaObjProc(mOwnerRef, "onSpawnWallPortalFX", position);
    } else if (mInWallPortal) {
        callLuaObjProc(mOwnerRef, "onFinishWallPortalFX");
    }
    mInWallPortal = wall;
    mLastWaypoint = path->getIndex();
}

void HeroUpdateLogic::updateSprites(float dt) {
    // The base places the sprites first, because followEntity reads the first sprite's position to
    // put the model there.
    UnitUpdateLogic::updateSprites(dt);
    followEntity(dt);
}

float HeroUpdateLogic::turnYaw(float yaw, float pathDegrees, float dt) {
    // Both loops bring the difference into -180 to 180, which picks the short way round. With yaw
    // 350 and path angle 10 it is -295, then 65; a dt of 0.05 gives k 0.5 and a yaw of 382.5. The
    // result is not wrapped, which the next call's loops and the rotation tolerate.
    float difference = pathDegrees + 45.0f - yaw;
    while (difference > 180.0f) difference -= 360.0f;
    while (difference < -180.0f) difference += 360.0f;
    // A step of 0.1 s or more closes the whole gap, and the lower bound of 0.01 keeps a tiny step
    // turning.
    const float k = std::min(std::max(dt / 0.1f, 0.01f), 1.0f);
    return yaw + k * difference;
}

void HeroUpdateLogic::followEntity(float dt) {
    Sprite* sprite = getFirstSprite();
    if (!mEntity || !sprite) return;
    sprite->setAttachedEntity(mEntity);
    if (Render* render = render::getRender()) render->setEntityLayer(sprite->getLayer());
    const float centreX = sprite->getX() + sprite->getWidth() * 0.5f;
    const float centreY = sprite->getY() + sprite->getHeight() * 0.5f;
    // Depth falls as the sprite moves to a larger y: a centre y of 100 gives 800, and 200 gives
    // 600, before the height offset.
    mEntity->setPosition(centreX + mEntityOffset.x, centreY + mEntityOffset.y,
                         -2.0f * centreY + 1000.0f + mEntityHeightOffset);
    // Without a path the last yaw stays, so the hero keeps facing the way it did.
    if (const UnitPath* path = getPath()) mYaw = turnYaw(mYaw, path->getAngleDegrees(), dt);
    const glm::vec3 xAxis(1.0f, 0.0f, 0.0f);
    // Quaternion products apply from the right: first the 30 degree tilt about x, then the yaw
    // about y, then the -90 degree turn about x. Changing the order changes the pose.
    const glm::quat orientation = glm::angleAxis(glm::radians(-90.0f), xAxis) *
                                  glm::angleAxis(glm::radians(180.0f - mYaw), glm::vec3(0.0f, 1.0f, 0.0f)) *
                                  glm::angleAxis(glm::radians(30.0f), xAxis);
    mEntity->setRotation(orientation);
    if (mMuzzleFlicker) {
        for (Entity* muzzle : mMuzzles) {
            if (!muzzle) continue;
            muzzle->setColor(math::getRandomFloat(0.0f, 0.3f), math::getRandomFloat(0.3f, 1.0f),
                             math::getRandomFloat(0.1f, 0.3f), math::getRandomFloat(-0.5f, 1.0f));
        }
    }
    // Walks the chain from the main entity through getNext, so linked entities animate with it.
    for (Entity* entity = mEntity; entity; entity = entity->getNext()) entity->update(dt);
}

void HeroUpdateLogic::setHeroType(uint32_t type) {
    ZEV_ASSERT(gameAPI::heroes::isValidHeroType(type));
    mHeroType = static_cast<int32_t>(type);
}

bool HeroUpdateLogic::addAbility(uint32_t type, int32_t level) {
    if (mAbilities.size() >= kMaxAbilities) return false;
    ZEV_ASSERT(type >= (uint)HeroAbility::AbilityType::fullShield && type < (uint)HeroAbility::AbilityType::NUM);
    // One ability per type: a repeated type is refused before anything is created.
    for (const auto& ability : mAbilities)
        if (static_cast<uint32_t>(ability->getType()) == type) return false;
    std::unique_ptr<HeroAbility> ability = HeroAbility::createAbylity(type, this);
    if (!ability) return false;
    HeroAbility* added = ability.get();
    *mAbilities.add() = std::move(ability);
    // The answer is ignored. Without configuration the ability stays listed with its default
    // countdowns of 1000.
    added->setup(level);
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    // Recorded after setup so that the log gets the configured timers, which replayAbility later
    // hands back.
    if (base && base->getMode() == gameAPI::modeAttack) {
        base->getAttackInfo().heroAbility(mUID, static_cast<int32_t>(type), added->getFirstStartCountdown(),
                                          added->getDuration(), added->getReloadCountdown());
    }
    return true;
}

bool HeroUpdateLogic::replayAbility(uint32_t type, float firstStart, float duration, float reload) {
    if (!addAbility(type, -1)) return false;
    // The new ability is the last in the list, and the recorded timers replace whatever setup read
    // for level -1.
    mAbilities[mAbilities.size() - 1]->setTimers(firstStart, duration, reload);
    return true;
}

bool HeroUpdateLogic::addBuffForce(int32_t type, float value, float time) {
    if (hasEnded() || !buffTypeOk(type)) return false;
    // A repeated add still refreshes value and time in the slot but answers false, so the script
    // hears nothing, whereas the base addBuff reports every call.
    if (!mBuffs[type].add(static_cast<BuffType>(type), value, time)) return false;
    callLuaObjProc(mOwnerRef, "onAddBuff", type, value, time);
    return true;
}

Entity* HeroUpdateLogic::addHeroEntity(const Vec2& offset, float scale) {
    Entity* entity = hero3d::createHero();
    if (!entity) return nullptr;
    // The old model goes only once the new one exists, so a failed creation leaves the hero as it
    // was.
    if (mEntity) Entity::remove(mEntity);
    mEntity = entity;
    if (Sprite* sprite = getFirstSprite()) sprite->setAttachedEntity(mEntity);
    mEntityOffset = offset;
    mEntityHeightOffset = 0.0f;
    mIdleAnim = 0;
    mWalkAnim = 1;
    mFireAnim = 2;
    mEntity->setScale(scale, scale, scale);
    mMuzzles[0] = mEntity->findByName("fireLeft");
    mMuzzles[1] = mEntity->findByName("fireRigt");
    if (!mMuzzles[0]) ZEV_LOG_WARNING("fireLeft NOT FOUND!\n");
    if (!mMuzzles[1]) ZEV_LOG_WARNING("fireRigt NOT FOUND!\n");
    return mEntity;
}

void HeroUpdateLogic::setHeroScale(float scale) {
    // Scales by four on top of the argument, while addHeroEntity uses its scale as given: 1.5 here
    // sets 6.
    if (mEntity) mEntity->setScale(4.0f * scale, 4.0f * scale, 4.0f * scale);
}

void HeroUpdateLogic::setMainAnimationsSpeed(float idle, float walk, float fire) {
    const std::pair<uint8_t, float> speeds[] = {{mIdleAnim, idle}, {mWalkAnim, walk}, {mFireAnim, fire}};
    for (const auto& [index, speed] : speeds) {
        if (index > kMaxAnimation) continue;
        if (std::abs(mAnimSpeeds[index] - speed) > 0.001f) mAnimSpeeds[index] = speed;
    }
}

void HeroUpdateLogic::startAnimation(uint8_t index) {
    if (!mEntity || index > kMaxAnimation) return;
    const bool fire = index == mFireAnim;
    const bool wasCurrent = mCurrentAnim == index;
    // Fire is stopped and restarted even when it is already current; idle and walk are stopped
    // only by a change to another animation.
    if (mCurrentAnim >= 0 && (!wasCurrent || fire)) {
        mEntity->stop(mCurrentAnim, 0);
        mCurrentAnim = -1;
    }
    mEntity->play(index, 0, mBlendTime);
    mEntity->setAnimLoop(index, true);
    // wasCurrent was taken before mCurrentAnim was reset, so a restarted fire animation gets its
    // speed again only if that speed changed.
    if (std::abs(mAnimSpeeds[index] - mAppliedSpeeds[index]) > 0.001f || !wasCurrent) {
        mEntity->setAnimSpeedCoef(index, mAnimSpeeds[index]);
        mAppliedSpeeds[index] = mAnimSpeeds[index];
    }
    mCurrentAnim = index;
    mMuzzleFlicker = fire;
    for (Entity* muzzle : mMuzzles)
        if (muzzle) muzzle->setHidden(!fire);
}

int32_t HeroUpdateLogic::getNumHeroes() { return gHeroes.size(); }

HeroUpdateLogic* HeroUpdateLogic::getHero(int32_t index) {
    if (index >= 0 && index < gHeroes.size()) return gHeroes.at(index);
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mHeroes.size()");
    ZEV_LOG_ERROR("HeroUpdateLogic::getUnit - invalid index: %d", index);
    return nullptr;
}

HeroUpdateLogic* HeroUpdateLogic::findByUID(int32_t uid) {
    for (HeroUpdateLogic* hero : gHeroes)
        if (hero->getUID() == uid) return hero;
    return nullptr;
}

const LogicRegistry<HeroUpdateLogic, HeroUpdateLogic::kMaxHeroes>& HeroUpdateLogic::heroes() { return gHeroes; }
