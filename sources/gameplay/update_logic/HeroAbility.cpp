/*
 * Runs the timed abilities of heroes: a common timer decides when an ability starts and ends, and
 * each kind supplies its parameters and its effect. The order is createAbylity, then setup to load
 * the timers and values, then update on each step, which calls start and finish. Effects reach the
 * game as buffs, as healing of towers or as a call to the hero's script.
 */
#include "sources/gameplay/update_logic/HeroAbility.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace {

float distanceSquared(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

}  // namespace

// A missing key reads as 0, here and in getInt.
float AbilityParams::getFloat(const char* key) const {
    return gameAPI::heroes::getAbilityParams(ability).getElem(key).getFloat(0.0f);
}

int32_t AbilityParams::getInt(const char* key) const {
    return gameAPI::heroes::getAbilityParams(ability).getElem(key).getInt(0);
}

std::unique_ptr<HeroAbility> HeroAbility::createAbylity(uint32_t type, HeroUpdateLogic* hero) {
    switch (static_cast<AbilityType>(type)) {
        case AbilityType::fullShield: return std::make_unique<FullShield>(hero);
        case AbilityType::criticalDamage: return std::make_unique<CriticalDamage>(hero);
        case AbilityType::healing: return std::make_unique<Healing>(hero);
        default: break;
    }
    ZEV_LOG_ERROR("Wrong ability type(%d)!\n", static_cast<int32_t>(type));
    ZEV_ASSERT(0);
    return nullptr;
}

// Without valid parameters it returns before anything is changed.
bool HeroAbility::setup(int32_t level) {
    const auto ability = static_cast<int32_t>(mType);
    if (!gameAPI::heroes::getAbilityParams(ability).isValid()) return false;
    const AbilityParams params{ability};
    setTimers(params.getFloat("first_start_countdown"), params.getFloat("duration"),
              params.getFloat("reload_countdown"));
    mLevel = level;
    readParams(params);
    return true;
}

// Stores the full lengths and also winds the running timers to them.
void HeroAbility::setTimers(float firstStart, float duration, float reload) {
    mFirstStartCountdown = firstStart;
    mReloadCountdown = reload;
    mDuration = duration;
    mFirstStartTimer = firstStart;
    mReloadTimer = reload;
    mDurationTimer = duration;
}

// The first start countdown runs once, and the reload follows it, so the first activation waits
// for both. The reload stands still while the ability is active. The answer tells whether the
// ability is active after this step.
bool HeroAbility::update(float dt) {
    float time = dt;
    if (mActive) {
        mDurationTimer -= dt;
        if (mDurationTimer <= 0.0f) {
            mActive = false;
            finish();
            time = mDurationTimer + dt;
        }
    }
    if (!mFirstStartDone) {
        mFirstStartTimer -= time;
        if (mFirstStartTimer > 0.0f) return mActive;
        mFirstStartDone = true;
    }
    if (mActive) return true;
    mReloadTimer -= time;
    if (mReloadTimer <= 0.0f) {
        mActive = true;
        // Both timers are rewound before start runs, so the effect begins with a full duration.
        // With a duration of 0 the ability still stays active until the next update.
        mReloadTimer = mReloadCountdown;
        mDurationTimer = mDuration;
        start();
    }
    return mActive;
}

void FullShield::readParams(const AbilityParams& params) {
    mShieldCapacity = params.getFloat("shield");
    ZEV_LOG_INFO("setup mShielCapacity: %f\n", mShieldCapacity);
}

void FullShield::start() {
    mOwner->addBuffForce(static_cast<int32_t>(BuffType::kineticArmor), mShieldCapacity, mDuration);
}

void CriticalDamage::readParams(const AbilityParams& params) {
    mDpsAdd = params.getFloat("dps_add");
    mShotsCount = params.getInt("shots_count");
}

// Changes no damage itself; the script gets the bonus and the number of shots.
void CriticalDamage::start() {
    callLuaObjProc(mOwner->getOwnerRef(), "onStartAbility", static_cast<int32_t>(mType), mDpsAdd, mShotsCount);
}

void Healing::readParams(const AbilityParams& params) {
    mRadius = params.getFloat("radius");
    mHpRecover = params.getFloat("hp_recover");
}

void Healing::start() {
    const auto type = static_cast<int32_t>(mType);
    // A replay only informs the script and heals nobody.
    if (mOwner->isReplay()) {
        callLuaObjProc(mOwner->getOwnerRef(), "onStartAbility", type, mRadius, mDuration);
        return;
    }
    const Vec2 centre = mOwner->getCenter();
    // Squared distances avoid a square root. The edge is outside: with a radius of 100, a unit at
    // exactly 100 is not healed.
    const float radiusSquared = mRadius * mRadius;
    const bool side = mOwner->isEnemy();
    bool healed = false;
    // One visit per logic: heroes are listed units, and only a hero missing from that list is visited again.
    auto healUnit = [&](UnitUpdateLogic* unit) {
        // The hero does not heal himself, and only living units of his own side qualify.
        if (unit == mOwner || !unit->isAlive() || unit->isEnemy() != side) return;
        if (distanceSquared(unit->getCenter(), centre) >= radiusSquared) return;
        healed |= unit->addBuff(static_cast<int32_t>(BuffType::healthRecover), mHpRecover, 0.0f);
    };
    // The distance is tested again in healUnit, so the grid only has to supply candidates.
    unit_grid::forEachNear(centre, mRadius, healUnit);
    HeroUpdateLogic::heroes().forEach([&](HeroUpdateLogic* hero) {
        if (!hero->isListed()) healUnit(hero);
    });
    // Towers are healed only by a hero who is not an enemy.
    if (!side) {
        towers_logic::TowerLogicBase::towers().forEach([&](towers_logic::TowerLogicBase* tower) {
            if (tower->isStateDestroyed() || tower->isHacking()) return;
            if (distanceSquared(tower->getCenter(), centre) >= radiusSquared) return;
            // The call stands on the right of the assignment, so each tower is healed even when an
            // earlier one already set the flag.
            healed |= tower->heal(mHpRecover);
        });
    }
    // One sound however many were healed, and none if nobody was; the script is told in both
    // cases.
    if (healed) GameSound::playByName("hero_abilities_healing", nullptr);
    callLuaObjProc(mOwner->getOwnerRef(), "onStartAbility", type, mRadius, mDuration);
}
