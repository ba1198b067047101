/*
 * Keeps a unit's battle state in C++ and reports changes to the script table behind mOwnerRef,
 * which decides what damage, healing and arrival mean. Each step of a living unit runs buffs, path
 * and shield, then places the sprites. Listed units are in both gUnits and the unit grid, and the
 * two must change together. Script calls may end the unit, so code that stores something after one
 * checks hasEnded or runs through lifetime::runWhileStands.
 */
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace {

LogicRegistry<UnitUpdateLogic, UnitUpdateLogic::kMaxUnits> gUnits;
static_assert(unit_grid::kMaxUnits == UnitUpdateLogic::kMaxUnits, "the grid files every listed unit");

constexpr int32_t kDefaultRoboMineDeadZone = 25;

bool currentBaseIsReplay() {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeReplay;
}

}  // namespace

UnitUpdateLogic::UnitUpdateLogic(GamePosition* position, UnitPath* path, bool listed)
    : UpdateLogic(position), mPath(path), mIsReplay(currentBaseIsReplay()), mListed(listed) {
    // mListed ends up holding whether the list took the unit, so the grid never files a unit that
    // gUnits refused, and leaveBattle removes just what was added.
    if (mListed) mListed = gUnits.add(this);
    if (mListed) unit_grid::add(this, mPosition);
}

void UnitUpdateLogic::leaveBattle() {
    if (mListed) {
        gUnits.remove(this);
        unit_grid::remove(this);
    }
    mListed = false;
    // The script's sprites may go with its object: the rest of a running step places none of them.
    mSprites.clear();
}

bool UnitUpdateLogic::update(float dt) {
    // A unit whose sprites were released stays in battle but is no longer stepped, neither buffs,
    // path nor shield.
    if (mSpritesReleased) return true;
    if (mState == stateAlive) {
        if (mHasShield && !mUseShield && !mIsReplay) shieldOn();
        stepBuffs(dt);
        stepPath(dt, true);
        stepShield(dt);
        if (mIsEnemy && getUnitCType() == units::utProtoplasmemitter) callLuaObjProc(mOwnerRef, "onMakeHeal", dt);
    }
    if (mState != stateDead) updateSprites(dt);
    return true;
}

void UnitUpdateLogic::stepBuffs(float dt) {
    for (int32_t type = 0; type < kNumBuffs; ++type) {
        UnitBuff& buff = mBuffs[type];
        // Unused slots and slots without a time limit answer true and are passed over.
        if (buff.update(dt)) continue;
        // An expired slot ends whatever references it holds: a buff added twice ends at its time.
        while (buff.getRefs() > 1) buff.destroy();
        // The last reference goes through removeBuff, so the script gets a single onRemoveBuff
        // however often the buff was added. If that call ends the unit, the remaining slots are
        // dropped silently.
        removeBuff(type);
    }
}

void UnitUpdateLogic::stepPath(float dt, bool reportFailure) {
    UnitPath* path = getPath();
    // A finished path returns here, so onDestinationReached is not repeated in later steps.
    if (!path || path->isFinished()) return;
    if (path->isSearchDone()) {
        path->update(dt);
        if (path->isFinished()) callLuaObjProc(mOwnerRef, "onDestinationReached");
        return;
    }
    // While the search is still open the step only retries it. A path found now starts moving in
    // the next step, and one already finished is reported at once.
    path->retry();
    if (path->isSearchDone() && path->getResult() == pathFinder::ssNoPath) {
        if (reportFailure) callLuaObjProc(mOwnerRef, "onDestinationFailed");
    } else if (path->isFinished()) {
        callLuaObjProc(mOwnerRef, "onDestinationReached");
    }
}

void UnitUpdateLogic::stepShield(float dt) {
    // The timer runs only while the shield is up; one that is set up but not raised loses no time.
    if (!mUseShield || mIsReplay) return;
    mShieldTime -= dt;
    if (mShieldTime <= 0.0f) shieldOff();
}

// Needs setupShield first: the shield must be present, have time left and not be up already.
// Callers check this, since the asserts state the rule without handling a breach.
void UnitUpdateLogic::shieldOn() {
    ZEV_ASSERT(mHasShield == true);
    ZEV_ASSERT(mShieldTime > 0);
    ZEV_ASSERT(mUseShield == false);
    mUseShield = true;
    callLuaObjProc(mOwnerRef, "onShieldActivated");
}

void UnitUpdateLogic::shieldOff() {
    mUseShield = false;
    mHasShield = false;
    mShieldTime = -1.0f;
    // The state is cleared before the call, so a new shield that the script sets up in
    // onShieldIsOver is not wiped.
    callLuaObjProc(mOwnerRef, "onShieldIsOver");
}

void UnitUpdateLogic::updateSprites(float dt) {
    const UnitPath* path = getPath();
    if (path && path->getDir() != mLastDir) {
        mLastDir = path->getDir();
        // The script hears of a turn only when the direction index changes, not for every small
        // change of angle. It is told before placement, so sprites it swaps in are placed in this
        // same step.
        callLuaObjProc(mOwnerRef, "onRotationIndexChanged", path->getAngleDegrees());
    }
    placeSprites(dt);
}

void UnitUpdateLogic::placeSprites(float dt) {
    const Vec2 origin = map::cellToPos(getCenter());
    const int32_t z = mPosition->getZ();
    for (const AttachedSprite& entry : mSprites) {
        Sprite* sprite = entry.sprite.get();
        // The tracked reference reads null once the sprite is gone; hidden sprites are neither
        // moved nor animated.
        if (!sprite || !sprite->isVisible()) continue;
        // Centres the sprite on the unit's centre plus its offset: origin x 100, offset 5 and
        // width 40 give a left edge of 85.
        sprite->setPosition(origin.x + entry.offset.x - sprite->getWidth() * 0.5f,
                            origin.y + entry.offset.y - sprite->getHeight() * 0.5f);
        if (!entry.keepOwnLayer) sprite->setLayer(z + entry.layerOffset);
        if (!entry.animated) continue;
        auto* aminSpr = dynamic_cast<AnimSprite*>(sprite);
        ZEV_ASSERT(aminSpr);
        if (aminSpr) aminSpr->update(dt);
    }
}

void UnitUpdateLogic::addSpriteToUpdateList(Sprite* sprite, const Vec2& offset, int32_t layerOffset,
                                            bool keepOwnLayer, bool animated) {
    if (!sprite) return;
    mSprites.add({lifetime::TrackedRef<Sprite>(sprite), offset, static_cast<int16_t>(layerOffset), keepOwnLayer,
                  animated});
}

void UnitUpdateLogic::removeAllSpritesFromUpdateList() {
    mSprites.clear();
    // This also stops the base update and takes the unit out of averageActiveCell; adding a sprite
    // later does not reset the flag.
    mSpritesReleased = true;
}

void UnitUpdateLogic::removeSpriteFromUpdateList(Sprite* sprite) {
    if (!sprite) return;
    int32_t index = -1;
    for (uint32_t i = 0; i < mSprites.size(); ++i)
        if (mSprites[i].sprite.get() == sprite) index = static_cast<int32_t>(i);
    ZEV_ASSERT(index >= 0);
    if (index >= 0) mSprites.removeAtFast(static_cast<uint32_t>(index));
}

Sprite* UnitUpdateLogic::getFirstSprite() const {
    for (const AttachedSprite& entry : mSprites)
        if (Sprite* sprite = entry.sprite.get()) return sprite;
    return nullptr;
}

// Only prepares the shield. The next update or hit raises it, except in a replay, where the
// recorded event does. Calling it while a shield is up restarts it with the new time and a second
// onShieldActivated. A time of zero or less changes nothing.
void UnitUpdateLogic::setupShield(float time) {
    if (time <= 0.0f) return;
    mHasShield = true;
    mUseShield = false;
    mShieldTime = time;
}

Vec2 UnitUpdateLogic::getCenter() const { return mPosition->getCenterPosition(); }

bool UnitUpdateLogic::buffTypeOk(int32_t type) const {
    if (type >= 0 && type < kNumBuffs) return true;
    ZEV_LOG_ERROR("Wrong Buff type(%d)!\n", type);
    return false;
}

bool UnitUpdateLogic::addBuff(int32_t type, float value, float time) {
    if (hasEnded() || !buffTypeOk(type)) return false;
    UnitBuff& buff = mBuffs[type];
    const bool first = buff.add(static_cast<BuffType>(type), value, time);
    // Sent on every call, even when the slot already had references; the return value alone tells
    // whether this was the first.
    callLuaObjProc(mOwnerRef, "onAddBuff", type, value, buff.getTimeLeft());
    return first;
}

bool UnitUpdateLogic::removeBuff(int32_t type) {
    if (hasEnded() || !buffTypeOk(type)) return false;
    // After two adds the first removal answers false and the script is not told; the second
    // empties the slot and sends onRemoveBuff.
    if (!mBuffs[type].destroy()) return false;
    callLuaObjProc(mOwnerRef, "onRemoveBuff", type);
    return true;
}

bool UnitUpdateLogic::hasBuff(int32_t type) const {
    if (!buffTypeOk(type)) return false;
    return mBuffs[type].isReferenced();
}

// The shield, the armour and the owner's script each may end the unit; what follows is then for nobody.
void UnitUpdateLogic::receiveDamage(float amount) {
    lifetime::runWhileStands(
        {this},
        [this] {
            // A shield that is set up but not yet raised goes up now, so the script hears
            // onShieldActivated before receiveDamage.
            if (mHasShield && !mUseShield && !mIsReplay) shieldOn();
        },
        [this, amount] { return amount <= 0.0f || !hasBuff(static_cast<int32_t>(BuffType::invulnerability)); },
        [this, &amount] { return absorbByArmour(amount); },
        [this, &amount] {
            if (amount > 0.001f) callLuaObjProc(mOwnerRef, "receiveDamage", amount);
        });
}

// Answers whether damage is left to pass on. With armour 50, a hit of 30 leaves 20 and stops
// there; a second hit of 30 removes the buff and passes on 10.
bool UnitUpdateLogic::absorbByArmour(float& amount) {
    const auto armourType = static_cast<int32_t>(BuffType::kineticArmor);
    UnitBuff& armour = mBuffs[armourType];
    if (!armour.isReferenced()) return true;
    // Read before removeBuff, because emptying the slot resets its value to zero.
    const float left = armour.getValue();
    if (amount < left) {
        armour.setValue(left - amount);
        callLuaObjProc(mOwnerRef, "onUpdateBuff", armourType, armour.getValue());
        return false;
    }
    removeBuff(armourType);
    amount -= left;
    return true;
}

void UnitUpdateLogic::heal(float amount) {
    if (amount > 0.001f) callLuaObjProc(mOwnerRef, "heal", amount);
}

// The script is asked once; a script that ends the unit while it answers leaves nothing to keep the answer in.
int32_t UnitUpdateLogic::getUnitCType() {
    if (mUnitCType < units::numUnitTypes) return mUnitCType;
    const int32_t type = callLuaObjFunc<int32_t>(mOwnerRef, "getUnitCType");
    // By hand: the script's answer goes back either way; only keeping it waits on the object.
    if (!hasEnded()) mUnitCType = type;
    return type;
}

float UnitUpdateLogic::getRoboMineDeadZone() {
    // A negative zone means not worked out yet. Types other than utRoboMine get 0; a robo mine
    // gets the configured value, 25 without one, and 0 for a negative setting.
    if (mRoboMineDeadZone >= 0.0f) return mRoboMineDeadZone;
    float zone = 0.0f;
    if (getUnitCType() == units::utRoboMine) {
        const plist::Elem battle = plist::Elem(config::get(ctAttack)).getElem("battle");
        const int32_t value = battle.getElem("robomine_dead_zone").getInt(kDefaultRoboMineDeadZone);
        zone = value > 0 ? static_cast<float>(value) : 0.0f;
    }
    // By hand: the script's answer goes back either way; only keeping it waits on the object.
    if (!hasEnded()) mRoboMineDeadZone = zone;
    return zone;
}

int32_t UnitUpdateLogic::getNumUnits() { return gUnits.size(); }

UnitUpdateLogic* UnitUpdateLogic::getUnit(int32_t index) {
    if (index >= 0 && index < gUnits.size()) return gUnits.at(index);
    __zev_assert(__FILE__, __LINE__, "index >= 0 && index < mUnits.size()");
    ZEV_LOG_ERROR("UnitUpdateLogic::getUnit - invalid index: %d", index);
    return nullptr;
}

const LogicRegistry<UnitUpdateLogic, UnitUpdateLogic::kMaxUnits>& UnitUpdateLogic::units() { return gUnits; }

// Averages the centres of living units of both sides, heroes included: (2, 4) and (6, 8) give (4,
// 6). With none to count it answers false and leaves the cell unchanged.
bool UnitUpdateLogic::averageActiveCell(Vec2& cell) {
    Vec2 sum(0.0f);
    int32_t count = 0;
    for (const UnitUpdateLogic* unit : gUnits) {
        if (!unit->isAlive() || unit->mSpritesReleased) continue;
        sum += unit->getCenter();
        ++count;
    }
    if (count == 0) return false;
    cell = sum / static_cast<float>(count);
    return true;
}

// Values from -999 to -1 name no unit.
bool UnitUpdateLogic::isValidUID(int32_t uid) { return uid >= 0 || uid <= -1000; }
