/*
 * Holds what the towers share: the registry, the replay flag, target and reload handling, bullets
 * in flight, the attack sound, and the EMP and hacking timers. A concrete tower builds its own
 * update from these parts, usually calling stepBullets and then firingLoop, which acquires a
 * target, turns to it and calls the tower's shoot for each shot that is due. shoot adds a bullet
 * that lands in a later stepBullets. A negative mReload means a shot is due, and mTarget's mode
 * tells whether the tower fights units or, while hacked, buildings.
 */
#include "sources/gameplay/towers_logic/TowerLogicBase.h"

#include <cmath>
#include <numbers>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/defensive/DefensiveBuildings.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/towers_logic/battle_state.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace towers_logic {

namespace {

LogicRegistry<TowerLogicBase, TowerLogicBase::kMaxTowers> gTowers;
// One flag for all towers. While it is set, firingLoop neither searches nor fires, and shots have
// to come through shootNow.
bool gReplay = false;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float normalizedAngle(float angle) {
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0f) angle += kTwoPi;
    // Adding a full turn to a tiny negative angle can round to exactly kTwoPi, so this keeps the
    // result below it. Minus a quarter turn becomes three quarters.
    return angle >= kTwoPi ? 0.0f : angle;
}

}  // namespace

TowerLogicBase::TowerLogicBase(GamePosition* position)
    : BuildingUpdateLogic(position), mAngle(math::getRandom01() * kTwoPi), mTowerListed(gTowers.add(this)) {
    for (int32_t& id : mSpriteFrameStorageIds) id = -1;
}

void TowerLogicBase::leaveBattle() {
    stopAttackSound();
    releaseSprites();
    // Only a tower that the registry accepted in the constructor is taken out again.
    if (mTowerListed) gTowers.remove(this);
    BuildingUpdateLogic::leaveBattle();
}

// Each timer calls its script once, in the step where it reaches 0 or less, because the test for a
// positive time fails from then on. When hacking ends, the building target is dropped and the
// tower goes back to units before the script hears of it.
bool TowerLogicBase::update(float dt) {
    if (mEmpTime > 0.0f) {
        mEmpTime -= dt;
        if (mEmpTime <= 0.0f) callLuaObjProc(mOwnerRef, "removeEmpBlock");
    }
    if (mHackingTime > 0.0f) {
        mHackingTime -= dt;
        if (mHackingTime <= 0.0f) {
            mTarget.clear(getTowerModel());
            mTarget.setMode(Target::modeUnits);
            callLuaObjProc(mOwnerRef, "removeHacking");
        }
    }
    externalUpdate(dt);
    return true;
}

void TowerLogicBase::clearTarget() { mTarget.clear(getTowerModel()); }

void TowerLogicBase::pause() {
    // Pauses are counted, not switched: after two of them the tower stays stopped until the count
    // is back at 0.
    ++mPauseCount;
    if (GameSound* sound = mAttackSound.get()) sound->setPaused(true);
}

bool TowerLogicBase::isActive() const {
    if (const gameAPI::BaseTower* tower = getTowerModel(); tower && tower->isUpgrading()) return false;
    return mPauseCount < 1;
}

// A tower without a model counts as not upgrading. Unlike isActive this also looks at mDestroyed,
// but stepBullets does not ask it, so shots already in flight can still land.
bool TowerLogicBase::canAttack() const {
    const gameAPI::BaseTower* tower = getTowerModel();
    return !(tower && tower->isUpgrading()) && mPauseCount <= 0 && !mDestroyed;
}

void TowerLogicBase::setDestroyed() {
    mDestroyed = true;
    stopAttackSound();
    setVisible(false);
}

void TowerLogicBase::configureAttackSound(const char* templateName, bool looped) {
    // Cleared first, so a null or unknown name leaves the tower without an attack sound and not
    // with its previous one.
    mAttackSoundTemplate = "";
    if (!templateName) {
        ZEV_ASSERT(templateName);
        ZEV_LOG_ERROR("NULL passed as soundTemplName!\n");
        return;
    }
    GameSoundTemplate* found = GameSoundTemplate::find(templateName);
    if (!found) return;
    // The loop setting lives in the template, where startAttackSound reads it back, and not in the
    // tower.
    GameSoundTemplate::setLoop(found, looped);
    mAttackSoundTemplate = templateName;
}

Vec2 TowerLogicBase::getWorldPoint() const { return map::cellToPos(getCenter()); }

void TowerLogicBase::startAttackSound() {
    if (mAttackSoundTemplate.empty()) return;
    GameSoundTemplate* templ = GameSoundTemplate::find(mAttackSoundTemplate.c_str());
    if (!templ) return;
    const Vec2 point = getWorldPoint();
    if (!templ->isLoop()) {
        GameSound::playByName(mAttackSoundTemplate.c_str(), &point);
        return;
    }
    // This is called for every shot, so a looped sound that still exists must not be created a
    // second time.
    if (mAttackSound.get()) return;
    mAttackSound = lifetime::TrackedRef<GameSound>(GameSound::create(mAttackSoundTemplate.c_str(), &point));
    if (GameSound* sound = mAttackSound.get()) sound->play();
}

void TowerLogicBase::stopAttackSound() {
    // A sound a script removed meanwhile (GameSound_removeAll) is gone, not another one at its address.
    GameSound* sound = mAttackSound.get();
    mAttackSound = {};
    if (!sound) return;
    sound->stop();
    GameSound::remove(sound);
}

void TowerLogicBase::setGameAPIUID(uint32_t uid) {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    gameAPI::Building* building = base ? base->getBuildingByUID(static_cast<int32_t>(uid)) : nullptr;
    auto* tower = dynamic_cast<gameAPI::BaseTower*>(building);
    mTowerModel = lifetime::TrackedRef<gameAPI::BaseTower>(tower);
    // Reset before the early return: an unknown UID or a building that is no tower leaves no
    // favourite and a coefficient of 1. Otherwise both values are those of the building's level at
    // this call.
    mFavouriteUnit = kNoFavourite;
    mFavouriteCoef = 1.0f;
    if (!tower) return;
    const auto type = tower->getBuildingType();
    const int32_t level = tower->getLevel();
    mFavouriteUnit = gameAPI::BaseTower::getInfo_favoriteUnit(type, level);
    mFavouriteCoef = gameAPI::BaseTower::getInfo_favoriteDamageCoef(type, level);
}

int32_t TowerLogicBase::getTowerType() const {
    const gameAPI::BaseTower* tower = getTowerModel();
    return tower ? tower->getBuildingType() : gameAPI::Building::numBuildingTypes;
}

int32_t TowerLogicBase::getDirection() const {
    constexpr float pi = std::numbers::pi_v<float>;
    // Eight sectors of 45 degrees, each centred on its direction by the extra pi / 8. Angle 0
    // gives t = 0.5625 and index 4, a quarter turn gives 6 and a half turn wraps round to 0.
    const float t = (mAngle + pi + pi / 8.0f) / kTwoPi;
    const auto index = static_cast<int32_t>(8.0f * (t - std::floor(t)));
    // Guards against rounding that brings the fraction up to 1 and the index to 8.
    return index > 7 ? 7 : index;
}

float TowerLogicBase::getTargetsAvg() const {
    return mShots > 0 ? static_cast<float>(mTargetsHit) / static_cast<float>(mShots) : 0.0f;
}

// One call is one shot, however many objects it hit: calls with 3 and 0 give an average of 1.5.
void TowerLogicBase::countHits(int32_t hits) {
    mTargetsHit += hits;
    ++mShots;
}

float TowerLogicBase::getShotDamage() const {
    // Damage per second spread over whole shots: 20 per second with a cycle of 1.5 makes 30 a
    // shot, or 15 while hacked with a coefficient of 0.5.
    const float damage = mDPS * mCycleTime;
    return isHacking() ? damage * mHackingCoef : damage;
}

float TowerLogicBase::getShotDamage(int32_t unitType) const {
    const float damage = getShotDamage();
    // Values from kNoFavourite upwards mean "none" and must not match a unit type, hence the first
    // test.
    if (mFavouriteUnit < kNoFavourite && mFavouriteUnit == unitType) return damage * mFavouriteCoef;
    return damage;
}

// Takes ownership of the bullet. The list has limited room: when it is full the bullet is
// destroyed on return and its damage is never dealt, so callers that care must look at the result.
bool TowerLogicBase::addBullet(std::unique_ptr<LogicalBullet> bullet) {
    if (!bullet) {
        ZEV_ASSERT(bullet);
        ZEV_LOG_ERROR("tried to add bullet == NULL!\n");
        return false;
    }
    if (!mBullets.canAdd()) {
        ZEV_ASSERT(mBullets.canAdd());
        ZEV_LOG_ERROR("trying to add bullet, but no space left in bullet array!\n");
        return false;
    }
    *mBullets.add() = std::move(bullet);
    return true;
}

bool TowerLogicBase::addUnitBullet(UnitUpdateLogic* unit, float flightTime, float damage) {
    return addBullet(std::make_unique<LogicalBullet>(unit, flightTime, damage, getTowerType()));
}

bool TowerLogicBase::addBuildingBullet(BuildingUpdateLogic* building, float flightTime, float damage) {
    return addBullet(std::make_unique<LogicalBullet>(building, flightTime, damage, getTowerType()));
}

void TowerLogicBase::stepBullets(float dt) {
    // Backwards, so the last bullet that fills a gap has had its step and bullets added meanwhile wait.
    for (uint32_t i = mBullets.size(); i-- > 0;) {
        // A hit may run scripts and change the list, so the index is checked again before use.
        // With three bullets, if number 1 adds a child and ends, the child moves into its place
        // and the loop goes on with number 0.
        if (i >= mBullets.size() || mBullets[i]->update(dt)) continue;
        mBullets.removeAtFast(i);
    }
}

bool TowerLogicBase::acquireTarget(float dt, bool search) {
    if (search) {
        mTarget.update(getCenter(), getTowerModel(), mAttackRange, mDeadZone);
        // Stops counting once below 0, so a tower that waits without a target saves up no shots. A
        // reload of 0.1 after a step of 0.3 stays at -0.2, and that overshoot shortens the next
        // cycle.
        if (mReload >= 0.0f) mReload -= dt;
    }
    // Comes after the countdown, so the reload goes on under an EMP block while the target is lost
    // in each step.
    if (mEmpTime > 0.0f) mTarget.clear(getTowerModel());
    return mTarget.hasTarget();
}

void TowerLogicBase::turnToTarget() { mAngle = normalizedAngle(mTarget.getAngle(getCenter())); }

void TowerLogicBase::reloadOnce() {
    mReload += mCycleTime;
    // Without this a cycle of 0 would keep fireDueShots looping. A reload of 0 ends the loop and
    // the next step makes one shot due again.
    if (mCycleTime <= 0.0f && mReload < 0.0f) mReload = 0.0f;
}

float TowerLogicBase::getTargetDamage() {
    if (mTarget.getMode() == Target::modeUnits && mTarget.getUnit())
        return getShotDamage(mTarget.getUnit()->getUnitCType());
    return getShotDamage();
}

// Distance over speed, so the speed must not be 0: an offset of (3, 4) at speed 10 takes 0.5. It
// needs a target, as the centre is otherwise the zero point.
float TowerLogicBase::getFlightTime(float speed) const {
    const Vec2 d = mTarget.getCenter() - getCenter();
    return std::sqrt(d.x * d.x + d.y * d.y) / speed;
}

bool TowerLogicBase::addTargetBullet(float flightTime) {
    // Damage is fixed when the shot leaves, so hacking that begins or ends during the flight does
    // not change it.
    const float damage = getTargetDamage();
    if (mTarget.getMode() == Target::modeUnits) {
        if (UnitUpdateLogic* unit = mTarget.getUnit()) return addUnitBullet(unit, flightTime, damage);
        return false;
    }
    if (BuildingUpdateLogic* building = mTarget.getBuilding()) return addBuildingBullet(building, flightTime, damage);
    return false;
}

void TowerLogicBase::fireDueShots() {
    // The reload is advanced before shoot, and the target is tested again each round because shoot
    // may run scripts. With a cycle of 0.1, a reload of -0.25 fires three shots.
    while (mReload < 0.0f && mTarget.isAlive()) {
        reloadOnce();
        if (gameAPI::AttackInfo* attack = battle_state::attackInfo(); attack && getTowerModel())
            attack->towerShot(getTowerModel());
        startAttackSound();
        shoot();
    }
}

void TowerLogicBase::firingLoop(float dt, bool mayFire) {
    if (!canAttack()) return;
    if (!acquireTarget(dt, !gReplay)) {
        stopAttackSound();
        return;
    }
    turnToTarget();
    // With mayFire false the tower still aims and reloads, so a shot that is due leaves as soon as
    // firing is allowed.
    if (gReplay || !mayFire) return;
    fireDueShots();
}

void TowerLogicBase::idleRotation(float dt) {
    // Turns only when there is nothing to aim at and the reload has run out. The timer keeps its
    // value while this test holds it back.
    if (mPauseCount > 0 || mDestroyed || mTarget.hasTarget() || mReload > 0.0f) return;
    mIdleTimer += dt;
    if (mIdleTimer <= 10.0f) return;
    // Restarts between 0 and 7, so the next turn comes after 3 to 10 seconds of idling.
    mIdleTimer = math::getRandom01() * 7.0f;
    if (mIdleTimer >= 7.0f) mIdleTimer = 0.0f;
    // Up to 36 degrees to either side.
    const float turn = std::numbers::pi_v<float> / 5.0f - math::getRandom01() * (kTwoPi / 5.0f);
    mAngle = normalizedAngle(mAngle + turn);
}

void TowerLogicBase::addEmpBlock(float seconds) {
    // The script is told whether a block was already running, so it has to be called before the
    // time is set. The new time replaces the rest: 5 seconds on top of 2 left make 5.
    callLuaObjProc(mOwnerRef, "addEmpBlock", getWorldPoint(), mEmpTime > 0.0f);
    mEmpTime = seconds;
}

void TowerLogicBase::addHacking(float seconds, float damageCoef) {
    callLuaObjProc(mOwnerRef, "addHacking", getWorldPoint(), mHackingTime > 0.0f);
    mHackingTime = seconds;
    mHackingCoef = damageCoef;
    // The unit target must go before the tower starts aiming at buildings. update undoes both when
    // the time is over.
    mTarget.clear(getTowerModel());
    mTarget.setMode(Target::modeBuildings);
}

// Fires at once, without regard to reload, pause or EMP block, and without the towerShot record
// that fireDueShots makes. A target must already be set.
void TowerLogicBase::shootNow() {
    ZEV_ASSERT(mTarget.hasTarget());
    startAttackSound();
    shoot();
}

int32_t TowerLogicBase::getNumTowers() { return gTowers.size(); }

TowerLogicBase* TowerLogicBase::getTower(int32_t index) {
    if (index >= 0 && index < gTowers.size()) return gTowers.at(index);
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < msTowers.size()");
    ZEV_LOG_ERROR("Invalid index: %d\n", index);
    return nullptr;
}

// Towers not bound to a model are passed over, and null is the answer when no bound tower has the
// UID.
TowerLogicBase* TowerLogicBase::findByUID(int32_t uid) {
    for (TowerLogicBase* tower : gTowers)
        if (const gameAPI::BaseTower* model = tower->getTowerModel(); model && model->getUID() == uid) return tower;
    return nullptr;
}

const LogicRegistry<TowerLogicBase, TowerLogicBase::kMaxTowers>& TowerLogicBase::towers() { return gTowers; }

void TowerLogicBase::setReplay(bool replay) { gReplay = replay; }

bool TowerLogicBase::isReplay() { return gReplay; }

}  // namespace towers_logic
