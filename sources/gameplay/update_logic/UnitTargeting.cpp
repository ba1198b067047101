// Target choice of units, heroes and drones, and the search for a free cell near a target.
#include <cmath>

#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameplay/update_logic/BuildingUpdateLogic.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace {

float distanceSquared(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

// A building that an attacking unit may aim at.
bool isUnitTargetBuilding(const BuildingUpdateLogic* building, int32_t priorityGroup) {
    if (!building->getModel() || building->isStateDestroyed() || !building->hasAppeared()) return false;
    const int32_t group = building->getGroup();
    // A wall qualifies only when walls are the priority group; buildings of other groups qualify
    // whatever the priority is.
    return group == priorityGroup || group != gameAPI::Building::bgWall;
}

}  // namespace

int32_t UnitUpdateLogic::askPriorityBuildingGroup() {
    // A negative group means not asked yet, so a non-negative answer is fetched from the script
    // once.
    if (mPriorityGroup >= 0) return mPriorityGroup;
    const int32_t group = callLuaObjFunc<int32_t>(mOwnerRef, "getPriorityBuildingGroup");
    // A unit that its script ended while answering keeps nothing.
    // By hand: the script's answer goes back either way; only keeping it waits on the object.
    if (!hasEnded()) mPriorityGroup = group;
    return group;
}

// Finds the closest living hero of the other side, with the range edge included, and returns its
// owner's script reference or -1. Squared distances are compared, which spares the root, and on a
// tie the hero listed first stays.
int32_t UnitUpdateLogic::findNearestHero(float range) const {
    const Vec2 centre = getCenter();
    const float rangeSquared = range * range;
    const HeroUpdateLogic* nearest = nullptr;
    float nearestSquared = 0.0f;
    for (const HeroUpdateLogic* hero : HeroUpdateLogic::heroes()) {
        if (!hero->isAlive() || hero->isEnemy() == mIsEnemy) continue;
        const float d = distanceSquared(hero->getCenter(), centre);
        if (d > rangeSquared || (nearest && d >= nearestSquared)) continue;
        nearest = hero;
        nearestSquared = d;
    }
    return nearest ? nearest->getOwnerRef() : -1;
}

// With no priority group, an opposing hero in range comes before everything else. After that,
// units of the defending side look for enemy units and enemy units look for buildings. The range
// limits the hero search alone; the unit and building searches cover the whole list.
int32_t UnitUpdateLogic::findTarget(float range) {
    const int32_t group = askPriorityBuildingGroup();
    if (group == gameAPI::Building::bgNone) {
        const int32_t hero = findNearestHero(range);
        if (hero >= 0) return hero;
    }
    const Vec2 centre = getCenter();
    if (!mIsEnemy) {
        const UnitUpdateLogic* nearest = nullptr;
        float nearestSquared = 0.0f;
        // Heroes are in this list too, so an enemy hero out of range can still be chosen here as
        // the nearest unit.
        for (const UnitUpdateLogic* unit : units()) {
            if (unit == this || !unit->isAlive() || !unit->isEnemy()) continue;
            const float d = distanceSquared(unit->getCenter(), centre);
            if (nearest && d >= nearestSquared) continue;
            nearest = unit;
            nearestSquared = d;
        }
        return nearest ? nearest->getOwnerRef() : -1;
    }
    const bool hasPriority = group != gameAPI::Building::bgNone;
    const BuildingUpdateLogic* best = nullptr;
    float bestMeasure = 0.0f;
    bool priorityReplacedOther = false;
    for (const BuildingUpdateLogic* building : BuildingUpdateLogic::buildings()) {
        if (!isUnitTargetBuilding(building, group)) continue;
        const float radius = building->getRadius();
        // Subtracting the squared radius favours large buildings: one at distance 5 with radius 3
        // measures 16 and beats one at 4.5 with radius 1, which measures 19.25.
        const float measure = distanceSquared(building->getCenter(), centre) - radius * radius;
        if (best) {
            const bool bestInGroup = best->getGroup() == group;
            const bool inGroup = building->getGroup() == group;
            // Group membership outranks distance: a priority building replaces any other, and
            // another never replaces it. The measure decides only between two buildings on the
            // same side of that test.
            if (hasPriority && bestInGroup != inGroup) {
                if (!inGroup) continue;
                priorityReplacedOther = true;
            } else if (measure >= bestMeasure) {
                continue;
            }
        }
        best = building;
        bestMeasure = measure;
    }
    if (hasPriority && !priorityReplacedOther) {
        const int32_t hero = findNearestHero(range);
        if (hero >= 0) return hero;
    }
    return best ? best->getOwnerRef() : -1;
}

UnitUpdateLogic* UnitUpdateLogic::findByUID(int32_t uid) {
    // UIDs below -1000 are searched among the heroes alone, the rest in the unit list.
    if (uid < -1000) {
        for (HeroUpdateLogic* hero : HeroUpdateLogic::heroes())
            if (hero->getUID() == uid) return hero;
        return nullptr;
    }
    for (UnitUpdateLogic* unit : units())
        if (unit->getUID() == uid) return unit;
    return nullptr;
}

int32_t UnitUpdateLogic::findClosestBuildingOnAttackLines(bool minusY, bool plusY, bool minusX, bool plusX) const {
    return pathFinder::findClosestWallOnAttackLines(mPosition->getPosition(), minusY, plusY, minusX, plusX);
}

// Answers true when at least two other units stand on exactly this centre, so three in one spot.
// The exact comparison is needed because the grid search may also hand over neighbours.
bool UnitUpdateLogic::mayBeNeedAnotherPosNearTarget() const {
    const Vec2 centre = getCenter();
    int32_t sharing = 0;
    unit_grid::forEachNear(centre, 0.0f, [&](const UnitUpdateLogic* unit) {
        if (unit == this) return;
        const Vec2 other = unit->getCenter();
        if (other.x == centre.x && other.y == centre.y) ++sharing;
    });
    return sharing >= 2;
}

// Tries the 440 cells within 10 steps of the target on each axis, leaving out the target's own
// cell. A candidate must be passable, have the building in range and have no wall on its line to
// the target. The answer (-1, -1) means no point.
Vec2 UnitUpdateLogic::gotoAnotherPointNearTarget(const Vec2& target, GameLuaObject* targetObject, float range) {
    const Vec2 none(-1.0f, -1.0f);
    const UnitPath* path = getPath();
    // A unit without a path is treated like one that shoots over walls.
    const bool skipLineCheck = path ? path->doesShootOverWall() : true;
    bool found = false;
    Vec2 best = none;
    float bestDistance = 0.0f;
    int32_t bestCrowd = 0;
    for (int32_t i = -10; i <= 10; ++i) {
        for (int32_t j = -10; j <= 10; ++j) {
            if (i == 0 && j == 0) continue;
            const Vec2 cell(target.x + static_cast<float>(i), target.y + static_cast<float>(j));
            if (!map::isCellPassable(cell)) continue;
            if (!pathFinder::buildingInRange(targetObject, cell, skipLineCheck, range)) continue;
            if (pathFinder::isWallOnLine(target, cell, nullptr)) continue;
            const float distance = std::sqrt(distanceSquared(cell, target));
            const int32_t crowd = pathFinder::getCrowd(static_cast<int32_t>(cell.x), static_cast<int32_t>(cell.y));
            // A cell replaces the best only if it is neither farther nor more crowded. With a best
            // at distance 3 and crowd 1, a cell at distance 2 with crowd 2 is refused, while an
            // equal cell scanned later takes over.
            if (found && (distance > bestDistance || crowd > bestCrowd)) continue;
            found = true;
            best = cell;
            bestDistance = distance;
            bestCrowd = crowd;
        }
    }
    if (!found) return none;
    // Tried points belong to one target object. A different target, or a tracked one that is gone,
    // starts a fresh list.
    if (const GameLuaObject* tried = mTriedPointsObject.get(); !tried || tried != targetObject) {
        mTriedPointsObject = lifetime::TrackedRef<GameLuaObject>(targetObject);
        mTriedPoints.clear();
    }
    // The scan ignores tried points, so an unchanged map yields the same best cell again. That
    // repeat answers (-1, -1) and forgets the list: three equal calls give the cell, none, then
    // the cell.
    for (const Vec2& tried : mTriedPoints) {
        if (tried.x != best.x || tried.y != best.y) continue;
        mTriedPoints.clear();
        mTriedPointsObject = {};
        return none;
    }
    mTriedPoints.add(best);
    return best;
}
