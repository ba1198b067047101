/*
 * Chooses, holds and damages what a tower aims at. The mode decides which of the two tracked
 * references counts, and the queries read it afresh, so a target that has ended turns into "no
 * target" by itself. update keeps a valid target and otherwise searches for the nearest, and
 * changes of choice go to the attack info. Scripts can run during the search and before damage,
 * which is why references are resolved again after such calls.
 */
#include "sources/gameplay/towers_logic/Target.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/towers_logic/battle_state.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace towers_logic {

namespace {

float distanceSquared(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

bool isWall(const BuildingUpdateLogic* building) {
    return building->getModel() && building->getModel()->getBuildingType() == gameAPI::Building::btWall;
}

}  // namespace

bool isValidUnitTarget(UnitUpdateLogic* unit, const Vec2& from, int32_t targetType, float range, float deadZone) {
    if (!unit->isAlive() || !unit->isEnemy()) return false;
    if (targetType != UnitUpdateLogic::ttAll && targetType != unit->getTargetType()) return false;
    // Compared as squares, with both limits inclusive: at range 5 a unit offset by (3, 4) gives 25
    // <= 25 and is still in range.
    const float d = distanceSquared(from, unit->getCenter());
    if (d > range * range) return false;
    // The larger zone wins: with 2 for the tower and 3 for the unit, the squared distance must be
    // at least 9. The unit's zone may come from a script, so it is asked for only after the other
    // tests have passed.
    const float zone = std::max(deadZone, unit->getRoboMineDeadZone());
    return d >= zone * zone;
}

bool isValidBuildingTarget(const BuildingUpdateLogic* building, const Vec2& from, int32_t mode, float range,
                           float deadZone) {
    // A building without a model does not count as a wall here, so a caller that needs the model
    // has to test for it, as Target::update does.
    if (isWall(building) || building->isStateDestroyed() || mode != Target::modeBuildings) return false;
    if (building->isHacking() || !building->hasAppeared()) return false;
    const float d = distanceSquared(from, building->getCenter());
    return d <= range * range && d >= deadZone * deadZone;
}

void reportDamage(int32_t towerType, float damage) {
    // An unbound tower has no type: -1.
    const bool known = towerType >= 0 && towerType < gameAPI::Building::numBuildingTypes;
    // The range test must come before the cast. It also catches numBuildingTypes, which
    // TowerLogicBase::getTowerType answers for a tower without a model.
    const int32_t protoType =
        known ? gameAPI::Building::toProto(static_cast<gameAPI::Building::BuildingType>(towerType)) : -1;
    callLuaProc(nullptr, "onAnalyticsReceiveDamage", damage, protoType);
}

// Stricter than hasTarget, which only asks whether the reference still resolves: a held unit may
// be dead and a held building destroyed. The firing loops therefore test this before each shot.
bool Target::isAlive() const {
    if (mMode == modeUnits) {
        const UnitUpdateLogic* unit = mUnit.get();
        return unit && unit->isAlive();
    }
    const BuildingUpdateLogic* building = mBuilding.get();
    return building && !building->isStateDestroyed();
}

void Target::update(const Vec2& centre, const gameAPI::Building* model, float range, float deadZone) {
    if (mMode == modeBuildings) {
        BuildingUpdateLogic* before = mBuilding.get();
        // A valid target is kept even when another one has come nearer.
        if (before && isValidBuildingTarget(before, centre, mMode, range, deadZone) && !before->isStateDestroyed())
            return;
        BuildingUpdateLogic* chosen = nullptr;
        float nearest = 0.0f;
        for (BuildingUpdateLogic* building : BuildingUpdateLogic::buildings()) {
            if (!building->getModel() || !isValidBuildingTarget(building, centre, mMode, range, deadZone)) continue;
            const float d = distanceSquared(centre, building->getCenter());
            // On equal distance the first one found stays: squared distances 9, 4, 4 choose the
            // second building.
            if (chosen && d >= nearest) continue;
            chosen = building;
            nearest = d;
        }
        mBuilding = lifetime::TrackedRef<BuildingUpdateLogic>(chosen);
        // The loop skipped buildings without a model, so the chosen one has a UID to record.
        // Nothing is recorded when the choice stays the same.
        if (chosen != before) record(model, chosen ? chosen->getModel()->getUID() : -1, false);
        return;
    }
    UnitUpdateLogic* before = mUnit.get();
    if (before && isValidUnitTarget(before, centre, mTargetType, range, deadZone)) return;
    mUnit = {};
    unit_grid::Handle nearestUnit;
    float nearest = 0.0f;
    // Robomine dead zones are asked from scripts on first use; a script that ends units meanwhile is allowed.
    unit_grid::forEachNear(centre, range, [&](UnitUpdateLogic* unit) {
        // The handle is taken before the validity test because that test may run a script that
        // ends this unit. If handle.get() is null afterwards, the pointer must not be used again.
        const unit_grid::Handle handle(unit);
        if (!isValidUnitTarget(unit, centre, mTargetType, range, deadZone) || !handle.get()) return;
        const float d = distanceSquared(centre, unit->getCenter());
        // If the best unit so far has ended meanwhile, its distance no longer counts and the next
        // valid unit replaces it, however far away.
        if (nearestUnit.get() && d >= nearest) return;
        nearestUnit = handle;
        nearest = d;
    });
    UnitUpdateLogic* chosen = nearestUnit.get();
    mUnit = lifetime::TrackedRef<UnitUpdateLogic>(chosen);
    if (chosen != before) record(model, chosen ? chosen->getUID() : -1, true);
}

// Drops the references of both modes, so it works before or after a change of mode. The mode and
// the target type stay, and -1 is recorded only for a reference that still resolved.
void Target::clear(const gameAPI::Building* model) {
    if (mUnit.get()) {
        mUnit = {};
        record(model, -1, true);
    }
    if (mBuilding.get()) {
        mBuilding = {};
        record(model, -1, false);
    }
}

void Target::record(const gameAPI::Building* model, int32_t uid, bool unitTarget) {
    gameAPI::AttackInfo* attack = battle_state::attackInfo();
    if (model && attack) attack->towerTarget(model, uid, unitTarget);
}

// The zero point stands for "no target" and cannot be told from a real position, so callers check
// hasTarget first, as getAngle does.
Vec2 Target::getCenter() const {
    if (mMode == modeUnits) {
        const UnitUpdateLogic* unit = mUnit.get();
        return unit ? unit->getCenter() : Vec2(0.0f, 0.0f);
    }
    const BuildingUpdateLogic* building = mBuilding.get();
    return building ? building->getCenter() : Vec2(0.0f, 0.0f);
}

float Target::getAngle(const Vec2& from) const {
    if (!hasTarget()) return 0.0f;
    const Vec2 d = getCenter() - from;
    return std::atan2(d.y, d.x);
}

int32_t Target::getScriptRef() const {
    if (mMode == modeUnits) {
        const UnitUpdateLogic* unit = mUnit.get();
        return unit ? unit->getOwnerRef() : -1;
    }
    const BuildingUpdateLogic* building = mBuilding.get();
    return building ? building->getOwnerRef() : -1;
}

void Target::inflictDamage(int32_t towerType, float damage) {
    if (!hasTarget()) return;
    reportDamage(towerType, damage);
    // The analytics script may have ended the target.
    if (mMode == modeUnits) {
        if (UnitUpdateLogic* unit = mUnit.get()) unit->receiveDamage(damage);
    } else if (BuildingUpdateLogic* building = mBuilding.get()) {
        building->receiveDamage(damage);
    }
}

// Setting a target also selects its mode. The other reference is left as it is and nothing goes to
// the attack info.
void Target::setUnit(UnitUpdateLogic* unit) {
    mUnit = lifetime::TrackedRef<UnitUpdateLogic>(unit);
    mMode = modeUnits;
}

void Target::setBuilding(BuildingUpdateLogic* building) {
    mBuilding = lifetime::TrackedRef<BuildingUpdateLogic>(building);
    mMode = modeBuildings;
}

}  // namespace towers_logic
