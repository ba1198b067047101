// The battle operations: each checks the status and its arguments, updates the bookkeeping, queues the attack
// action the server learns from and writes its battle-log record.
#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {
namespace {

using protocol::ActionParam;

// These numbers go out as the action of protocol::addAttackAction, so they are written explicitly
// and have to stay as they are when entries are added or moved.
enum AttackAction : int32_t {
    aaUnitSpawn = 0,
    aaMercSpawn = 2,
    aaTechnologySpawn = 4,
    aaAttackProgress = 6,
    aaAdditionalUnitsSpawn = 7,
    aaHeroSpawn = 8,
    aaHeroDamage = 9,
};

bool queueAttackAction(int32_t action, const char* name, int32_t value) {
    const ActionParam param = ActionParam::makeInt(name, value);
    return protocol::addAttackAction(action, &param, 1);
}

}  // namespace

// Landed units have ids from 0, heroes from -1000 down.
bool AttackInfo::isValidUnitUID(int32_t uid) const { return uid >= 0 || uid <= -1000; }

// The id is the index in mSpawnedUnits. Heroes have negative ids and no entry there, so they give
// null.
const AttackInfo::SpawnedUnit* AttackInfo::getSpawnedUnit(int32_t uid) const {
    if (uid < 0 || uid >= static_cast<int32_t>(mSpawnedUnits.size())) return nullptr;
    return &mSpawnedUnits[uid];
}

// The fallback 0 is also a real army, so a caller that must tell them apart should check
// getSpawnedUnit first.
int32_t AttackInfo::getSpawnedUnitArmyType(int32_t uid) const {
    const SpawnedUnit* unit = getSpawnedUnit(uid);
    if (!unit) {
        __zev_assert(__FILE__, __LINE__, "(uint)unitUID < mSpawnedUnits.size()");
        return 0;
    }
    return unit->army;
}

// Lands one unit of a group and returns its id, or -1 if it is refused. All checks come before the
// first change, so a refused spawn leaves no count, action or log record.
int32_t AttackInfo::unitSpawn(int32_t army, int32_t group, const Vec2& position) {
    if (mStatus != sBattle) return -1;
    UnitGroup* ug = unitGroup(army, group);
    if (!ug || ug->spawned >= ug->count) {
        ZEV_ASSERT(ug && ug->spawned < ug->count);
        return -1;
    }
    const auto health = static_cast<float>(units::getUnitHealth(ug->type, ug->level));
    // The id is the position in this list, so entries must stay in place during the battle; a dead
    // unit keeps its entry with health 0.
    mSpawnedUnits.push_back({group, army, health, health});
    // Raised before the armies are told apart, because the test for army 2 below has to include
    // this unit.
    ++ug->spawned;
    const int32_t wire = units::toProto(ug->type);
    if (army == 0) {
        queueAttackAction(aaUnitSpawn, "type", wire);
    } else if (army == 1 || army == 3) {
        queueAttackAction(aaAdditionalUnitsSpawn, "units_type", wire);
    } else if (std::all_of(mArmies[2].begin(), mArmies[2].end(),
                           [](const UnitGroup& g) { return g.spawned >= g.count; })) {
        // Army 2 is reported once as a whole, when its last unit has landed. With groups of 3 and
        // 2 units the first four spawns send nothing and the fifth sends this action without
        // parameters.
        protocol::addAttackAction(aaMercSpawn, nullptr, 0);
    }
    mAttackLog.logSpawnUnit(army, group, position);
    return static_cast<int32_t>(mSpawnedUnits.size()) - 1;
}

// Lowers a unit's health and, when it dies, counts the loss in its group. Hero ids pass the first
// check but are turned away by the second, since heroes have no entry here; hitHero is for them.
bool AttackInfo::hitUnit(int32_t uid, float percent) {
    if (mStatus != sBattle || !isValidUnitUID(uid)) return false;
    if (uid < 0 || uid >= static_cast<int32_t>(mSpawnedUnits.size())) {
        __zev_assert(__FILE__, __LINE__, "(uint)unitUID < mSpawnedUnits.size()");
        return false;
    }
    SpawnedUnit& unit = mSpawnedUnits[uid];
    // A dead unit takes no more hits, so its death is counted in the group only once.
    if (unit.health <= 0) return false;
    // NaN would spread into the health and make the comparisons below false, and neither NaN nor
    // infinity leaves a usable health value.
    if (!std::isfinite(percent)) {
        ZEV_LOG_ERROR("hitUnit: damage percent of unit %d is no number\n", uid);
        return false;
    }
    // Clamping and cutting to whole percent affect only the log. A hit of 12.7 on a unit with
    // maximum 200 is logged as 12, while its health falls by 25.4.
    mAttackLog.logHitUnit(uid, static_cast<int32_t>(std::clamp(percent, -1000.0f, 1000.0f)));
    unit.health -= percent * 0.01f * unit.maxHealth;
    // The small threshold keeps a rounding remainder from leaving a unit alive: 0.0005 health left
    // counts as dead.
    if (unit.health > 0.001f) return true;
    unit.health = 0;
    // The unit remembers its group by index, so the army's list must not be cleared or replaced
    // while its units are in battle.
    UnitGroup* ug = unitGroup(unit.army, unit.group);
    if (!ug || ug->killed >= ug->count) {
        ZEV_ASSERT(ug && ug->killed < ug->count);
        return false;
    }
    ++ug->killed;
    return true;
}

bool AttackInfo::unitAttack(int32_t uid) {
    if (mStatus != sBattle || !isValidUnitUID(uid)) return false;
    // Only the upper bound is tested, so hero ids from -1000 down pass and are logged too. The
    // cast to a signed type matters: compared as unsigned, a negative id would look huge and be
    // refused.
    if (uid >= static_cast<int32_t>(mSpawnedUnits.size())) {
        __zev_assert(__FILE__, __LINE__, "unitUID < (int)mSpawnedUnits.size()");
        return false;
    }
    return mAttackLog.logUnitAttack(uid);
}

// Changes no bookkeeping here: the position and the path go straight to the battle log, for units
// and heroes alike.
bool AttackInfo::unitMove(int32_t uid, const Vec2& position, const Vec2* points, int32_t count, float angle) {
    if (mStatus != sBattle || !isValidUnitUID(uid)) return false;
    if (uid >= static_cast<int32_t>(mSpawnedUnits.size())) {
        __zev_assert(__FILE__, __LINE__, "unitUID < (int)mSpawnedUnits.size()");
        return false;
    }
    return mAttackLog.logUnitMove(uid, position, points, count, angle);
}

bool AttackInfo::unitTarget(int32_t uid, int32_t targetKind, int32_t targetUID) {
    if (mStatus != sBattle || !isValidUnitUID(uid)) return false;
    return mAttackLog.logUnitTarget(uid, targetKind, targetUID);
}

bool AttackInfo::setUnitShield(int32_t uid, bool on) {
    if (mStatus != sBattle || !isValidUnitUID(uid)) return false;
    return mAttackLog.logSetUnitShield(uid, on);
}

// Lands a hero once: the availability flag allows it and is cleared afterwards, so a second call
// for the same type is refused unless setHeroAvailable sets it again.
bool AttackInfo::heroSpawn(int32_t heroType, const Vec2& position) {
    // The range is checked here because heroType indexes mHeroAvailable on the next step.
    if (mStarBase->hasEnded() || mStatus != sBattle || heroType < 0 || heroType > 2) return false;
    if (!mHeroAvailable[heroType]) {
        ZEV_ASSERT(!"Fail to use tech in battle!");
        return false;
    }
    // Hero types count from 0 here and from 1 in the action, so 0 to 2 are sent as 1 to 3.
    queueAttackAction(aaHeroSpawn, "hero_type", heroType + 1);
    mAttackLog.logSpawnHero(heroType, position);
    mHeroAvailable[heroType] = false;
    return true;
}

bool AttackInfo::hitHero(int32_t heroType, int32_t heroUID, int32_t health) {
    if (mStatus != sBattle) return false;
    const bool valid = heroType >= 0 && heroType < 3;
    // A wrong type does not stop the log record, which needs only the hero's id; it stops the
    // action to the server, which carries the type.
    if (!valid) __zev_assert(__FILE__, __LINE__, "gameAPI::heroes::isValidHeroType(type)");
    // The log keeps the percent; the server takes the health divided by 100, as agreed with it.
    mAttackLog.logHitHero(heroUID, health);
    if (!valid) return false;
    // The division drops the remainder: a health of 7550 is sent as 75, and a value below 100 as
    // 0.
    const ActionParam params[] = {ActionParam::makeInt("hero_type", heroType + 1),
                                  ActionParam::makeInt("hero_health_percent", health / 100)};
    protocol::addAttackAction(aaHeroDamage, params, 2);
    return true;
}

bool AttackInfo::heroAbility(int32_t heroUID, int32_t ability, float firstStart, float duration, float reload) {
    if (mStatus != sBattle || !isValidUnitUID(heroUID)) return false;
    if (heroUID >= static_cast<int32_t>(mSpawnedUnits.size())) {
        __zev_assert(__FILE__, __LINE__, "herotUID < (int)mSpawnedUnits.size()");
        return false;
    }
    return mAttackLog.logHeroAbility(heroUID, ability, firstStart, duration, reload);
}

// Uses up one piece of a technology group. A group with count 2 allows two calls, and the third
// asserts and returns false.
bool AttackInfo::techUse(int32_t army, int32_t group, const Vec2& position) {
    if (mStatus != sBattle) return false;
    TechGroup* tg = const_cast<TechGroup*>(getTechGroup(army, group));
    if (!tg || tg->used >= tg->count) {
        ZEV_ASSERT(!"Fail to use tech in battle!");
        return false;
    }
    ++tg->used;
    // Only army 0's technologies are reported to the server; those of the other armies appear in
    // the battle log alone.
    if (army == 0) queueAttackAction(aaTechnologySpawn, "technology_type", techs::toProto(tg->type));
    mAttackLog.logTechUse(army, group, position);
    return true;
}

// The status is tested first, so outside the battle nothing reaches the log; in battle the result
// is the log's own answer.
bool AttackInfo::techAction(int32_t a, int32_t b, int32_t c) {
    return mStatus == sBattle && mAttackLog.logTechAction(a, b, c);
}

bool AttackInfo::techUpdateBuff(int32_t a, int32_t b, int32_t c) {
    return mStatus == sBattle && mAttackLog.logTechUpdateBuff(a, b, c);
}

bool AttackInfo::techFinish(int32_t uid) { return mStatus == sBattle && mAttackLog.logTechFinish(uid); }

bool AttackInfo::towerTarget(const Building* tower, int32_t targetUID, bool targetIsUnit) {
    // The target may be a landed unit or a hero, so ids from -1 to -999 are the ones refused.
    if (mStatus != sBattle || !isValidUnitUID(targetUID)) return false;
    if (!tower) {
        ZEV_ASSERT(tower);
        return false;
    }
    return mAttackLog.logTowerTarget(tower->getUID(), targetUID, targetIsUnit);
}

bool AttackInfo::towerShot(const Building* tower) {
    if (mStatus != sBattle) return false;
    if (!tower) {
        ZEV_ASSERT(tower);
        return false;
    }
    return mAttackLog.logTowerShot(tower->getUID());
}

// The caller lowers the building's health before this call, because the destruction test reads the
// current health. It should report a destroyed building once, as each call with health at 0 counts
// it again.
bool AttackInfo::onBuildingDamaged(Building* building, int32_t percentLost, float damage) {
    if (mStatus != sBattle) return false;
    if (!building) {
        ZEV_ASSERT(building);
        return false;
    }
    protocol::addBuildingHit(building->getUID(), damage);
    if (building->getHealth() <= 0 && !building->isExcludedFromDestruction()) {
        // The old values are kept so that progress is sent only when the whole percent or the
        // headquarters flag changes. With 300 buildings the first two destroyed stay at 0 percent
        // and send nothing; the third makes it 1.
        const int32_t percent = getDestroyedPercent();
        const bool hq = mHQDestroyed;
        countDestroyed(building);
        if (percent != getDestroyedPercent() || hq != mHQDestroyed) {
            const ActionParam params[] = {ActionParam::makeInt("total_destroyed_persent", getDestroyedPercent()),
                                          ActionParam::makeInt("hq_destroyed", mHQDestroyed ? 1 : 0)};
            protocol::addAttackAction(aaAttackProgress, params, 2);
        }
    }
    // A hit too small to cost a whole percent is not logged, though its damage has already gone to
    // the server.
    if (percentLost != 0) mAttackLog.logHitBuilding(building->getUID(), percentLost);
    return true;
}

// For buildings already destroyed when the base loads: they enter the count without an action or a
// log record, and the status does not matter.
void AttackInfo::onBuildingDestroyedAtLoad(Building* building) {
    if (building && !building->isExcludedFromDestruction()) countDestroyed(building);
}

// Does not test for exclusion itself; both callers do so before they count.
void AttackInfo::countDestroyed(const Building* building) {
    ++mDestroyedCount;
    if (building->getBuildingType() == Building::btHeadquarters) mHQDestroyed = true;
}

int32_t AttackInfo::getDestroyedPercent() const {
    // Prevents a division by zero while there are no buildings to destroy.
    if (mBuildingsToDestroy <= 0) return 0;
    // Multiplying before the integer division keeps the percent: 7 of 30 gives 700 / 30 = 23,
    // while dividing first would give 0.
    return std::clamp(mDestroyedCount * 100 / mBuildingsToDestroy, 0, 100);
}

}  // namespace gameAPI
