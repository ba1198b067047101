/*
 * Moves one walker along waypoints found by the path finder. A request goes through goTo(), which
 * picks a start cell, searches with the follower's settings and, on success, installs the new path
 * and shifts the crowd count from the old place to the path's end. update() then advances a
 * fraction along the current segment, and moveTo() hands the place to the owner. A postponed
 * search holds update() still until a retry() gets an answer; setRecordedPath() fills the same
 * fields without searching.
 */
#include "sources/gameplay/UnitPath.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/attack/AttackInfo.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameplay/map/GameLuaObject.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Every follower alive, so that the map's end frees the forgotten ones.
std::vector<UnitPath*>& alive() {
    static std::vector<UnitPath*> paths;
    return paths;
}

// The "pathfinding" dictionary of the attack document; none before the documents are loaded.
plist::Elem pathfindingConfig() {
    if (config::getNumConfigs() <= static_cast<uint32_t>(ctAttack)) return plist::Elem(nullptr);
    return plist::Elem(config::get(ctAttack)).getElem("pathfinding");
}

Vec2 cellOf(const Vec2& point) { return Vec2(std::trunc(point.x), std::trunc(point.y)); }

void changeCrowdAt(const Vec2& point, int32_t delta) {
    pathFinder::changeCrowd(static_cast<int32_t>(point.x), static_cast<int32_t>(point.y), delta);
}

}  // namespace

UnitPath::UnitPath(const Vec2& position, int32_t attackRange, int32_t walkerType, GameLuaObject* owner, float speed)
    : mPosition(position),
      mSpeed(speed),
      mWalkerType(walkerType),
      mAttackRange(static_cast<float>(attackRange)),
      mOwner(owner) {
    if (plist::Elem config = pathfindingConfig(); config.isValid()) {
        mWayCoef = config.getElem("way_progression_coef").getFloat(0.0f);
        mAttackerFactor = config.getElem("attacker_factor").getFloat(0.0f);
    }
    alive().push_back(this);
    enlist("path", [](lifetime::Registered& path) {
        static_cast<UnitPath&>(path).destroy();
        return true;
    });
}

void UnitPath::destroy() {
    if (!endLife()) return;
    std::erase(alive(), this);
    graveyard::bury(this);
}

// destroy() takes the follower out of the list, so the loop asks for the last one anew each time;
// an iterator would not survive the erase.
void UnitPath::destroyAll() {
    while (!alive().empty()) alive().back()->destroy();
}

GameLuaObject* UnitPath::getObstacle() const { return mObstacle.get(); }

bool UnitPath::retry() { return goTo(mTargetPoint, mTargetObject.get(), true); }

int32_t UnitPath::getNumAlive() { return static_cast<int32_t>(alive().size()); }

bool UnitPath::gotoTarget(GameLuaObject* target) {
    if (!target) return false;
    // Aims at the middle of the object: position (10, 12) and size 3 give (11.5, 13.5), which
    // goTo() cuts to cell (11, 13).
    return goTo(target->getPosition() + Vec2(target->getSize() * 0.5f), target, false);
}

bool UnitPath::mayRecordMove() const {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    // UIDs from -999 to -1 are not recorded, and that includes -1, the value before setUnitID().
    const bool unitOrHero = mUnitID >= 0 || mUnitID <= -1000;
    return base && base->getMode() == gameAPI::modeAttack && unitOrHero;
}

void UnitPath::recordMove(const Vec2* points, int32_t count) {
    if (gameAPI::StarBase* base = gameAPI::profile::getStarBase())
        base->getAttackInfo().unitMove(mUnitID, mPosition, points, count, mAngle);
}

bool UnitPath::goTo(const Vec2& target, GameLuaObject* targetObject, bool retry) {
    if (!retry) mSearchDone = false;
    mTargetPoint = target;
    mTargetObject = lifetime::TrackedRef<GameLuaObject>(targetObject);
    // Already there: the answer is false although the result is ssFound, so a caller must not read
    // false as a missing path. An attack records an empty move for this once, until a real path is
    // recorded and clears mMoveLogged.
    if (mPosition == target) {
        mFinished = true;
        mResult = pathFinder::ssFound;
        if (!mMoveLogged && mayRecordMove()) recordMove(nullptr, 0);
        mMoveLogged = true;
        return false;
    }
    // While walking, the search starts from the waypoint ahead: at index 2 of six points that is
    // mPath[3], and the last point is the limit.
    const Vec2 start = !mFinished && mPath.size() > 1
                           ? mPath[std::min<uint32_t>(static_cast<uint32_t>(mIndex) + 1, mPath.size() - 1)]
                           : mPosition;
    // The start moves to a whole cell toward the target.
    const Vec2 startCell(target.x >= start.x ? std::ceil(start.x) : std::floor(start.x),
                         target.y >= start.y ? std::ceil(start.y) : std::floor(start.y));
    const Vec2 endCell = cellOf(target);
    const auto search = [&](pathFinder::PathPoints& out, const pathFinder::SearchParams& params) {
        return pathFinder::findPath(static_cast<int32_t>(startCell.x), static_cast<int32_t>(startCell.y),
                                    static_cast<int32_t>(endCell.x), static_cast<int32_t>(endCell.y), out, params);
    };
    pathFinder::SearchParams params;
    params.walkerType = mWalkerType;
    params.target = targetObject;
    params.shootOverWall = mShootOverWall;
    params.range = mAttackRange;
    params.speed = mSpeed;
    params.dps = mDPS;
    params.attackerFactor = mAttackerFactor;
    params.wayCoef = mWayCoef;
    params.allCellsOpen = !mBypassWallsPriority;
    params.afterBattle = mAfterBattle;

    static pathFinder::PathPoints newPath;  // main thread only; too large for the stack
    newPath.clear();
    pathFinder::SearchResult result;
    bool searched = false;
    // A retry whose first search already ended without a path skips it, so only the fallback below
    // runs. A postponed first search counts as searched, which keeps the fallback from running
    // ahead of it.
    if (!(retry && mSearchDone)) {
        result = search(newPath, params);
        if (result.status != pathFinder::ssPostponed) mSearchDone = true;
        searched = result.status != pathFinder::ssNoPath;
    }
    if (!searched && mBypassWallsPriority) {
        // Without priority: walls are priced as plain walls and every cell is open.
        params.attackerFactor = 1.0f;
        params.wayCoef = 0.0f;
        params.allCellsOpen = true;
        params.afterBattle = false;
        result = search(newPath, params);
    }
    // The path has to begin where the unit stands, or the unit would jump. With more than 0.1
    // between them (0.01 squared), a unit at (4.4, 5) turns the path (5, 5), (6, 5) into (4.4, 5),
    // (6, 5), and a lone (5, 5) into (4.4, 5), (5, 5).
    if (!newPath.empty() && glm::dot(newPath[0] - mPosition, newPath[0] - mPosition) > 0.01f) {
        if (newPath.size() >= 2)
            newPath[0] = mPosition;
        else
            newPath.insert(newPath.begin(), mPosition);
    }
    mFinished = false;
    mResult = result.status;
    mMeetsObstacle = result.meetsObstacle;
    mObstacle = lifetime::TrackedRef<GameLuaObject>(result.obstacle);
    // A postponed search leaves the old path and index alone, since the next goTo() may still take
    // its start from them.
    if (result.status != pathFinder::ssPostponed) {
        // Kept because moveTo() below may change mPosition before the crowd count of the old place
        // is lowered.
        const Vec2 from = mPosition;
        mPath = newPath;
        mIndex = 0;
        mProgress = 0.0f;
        if (result.status == pathFinder::ssFound) {
            // A lone point lies within 0.1 of the unit, as a farther one got the position put
            // before it, so the unit steps onto it and is finished.
            if (mPath.size() < 2) {
                if (!mPath.empty()) moveTo(mPath[mPath.size() - 1]);
                mFinished = true;
                mAngle = std::atan2(target.y - startCell.y, target.x - startCell.x);
            } else {
                setStepSpeed(mPosition, mPath[1]);
            }
            changeCrowdAt(from, -1);
            if (!mPath.empty()) changeCrowdAt(mPath[mPath.size() - 1], 1);
            if (!mPath.empty() && mayRecordMove()) {
                recordMove(mPath.begin(), static_cast<int32_t>(mPath.size()));
                mMoveLogged = false;
            }
        }
    }
    return result.status == pathFinder::ssFound || result.status == pathFinder::ssPostponed;
}

int32_t UnitPath::directionOf(float angle) {
    // Two full turns are added because fmod keeps the sign. For -pi/2 this gives 1.5 pi and
    // direction 6; for -0.1 it gives about 6.18, which rounds up to 8.
    const double turned = std::fmod(static_cast<double>(angle) + 4.0 * kPi, 2.0 * kPi);
    return static_cast<int32_t>(std::round(turned / (kPi / 4.0)));
}

void UnitPath::setStepSpeed(const Vec2& s, const Vec2& e) {
    // Equal points give no direction and a length of zero to divide by, so angle, direction and
    // step speed stay as they were.
    if (s == e) {
        ZEV_LOG_ERROR("s == e, mStepSpeed = %.f, mAngle = %.f, mDir = %u, s=(%.2f,%.2f) e=(%.2f,%.2f)\n", mStepSpeed,
                      mAngle, static_cast<uint32_t>(mDirection), s.x, s.y, e.x, e.y);
        return;
    }
    mAngle = std::atan2(e.y - s.y, e.x - s.x);
    mDirection = directionOf(mAngle);
    // The share of the segment covered in a second: speed 2 from (0, 0) to (3, 4), length 5, gives
    // 0.4.
    mStepSpeed = mSpeed / glm::length(e - s);
}

const Vec2& UnitPath::update(float dt) {
    if (mResult == pathFinder::ssPostponed) return mPosition;
    const int32_t count = static_cast<int32_t>(mPath.size());
    if (!mFinished) {
        mProgress += mStepSpeed * dt;
        // The excess is carried over as a share of the next segment: 0.9 plus 0.4 * 0.5 s makes
        // 1.1, so the next one starts at 0.1.
        if (mProgress >= 1.0f) {
            mProgress -= 1.0f;
            ++mIndex;
            if (mIndex < count - 1)
                setStepSpeed(mPosition, mPath[mIndex + 1]);
            else
                mFinished = true;
        }
    }
    if (count > 0) {
        if (mFinished)
            moveTo(mPath[std::min(mIndex, count - 1)]);
        else if (mIndex < count - 1)
            moveTo(mPath[mIndex] + (mPath[mIndex + 1] - mPath[mIndex]) * mProgress);
    }
    return mPosition;
}

void UnitPath::setRecordedPath(const Vec2& position, const int8_t* points, int32_t count, float angle) {
    mPosition = position;
    mTargetObject = {};
    mPath.clear();
    // Each point is two signed bytes, x then y, so only whole coordinates from -128 to 127 occur.
    // Once add() refuses a point, the rest is dropped.
    for (int32_t i = 0; points && i < count; ++i) {
        if (!mPath.add(Vec2(points[2 * i], points[2 * i + 1]))) break;
    }
    mProgress = 0.0f;
    mIndex = 0;
    mFinished = false;
    mResult = pathFinder::ssFound;
    mMeetsObstacle = false;
    mObstacle = {};
    if (mPath.size() > 1) {
        // The step is measured from the whole cell unless that is the next waypoint itself, which
        // would give a zero length: from (5.4, 7.2) to (5, 7) the exact position is used.
        const Vec2 whole = cellOf(position);
        setStepSpeed(whole == mPath[1] ? position : whole, mPath[1]);
    } else {
        mFinished = true;
        mAngle = angle;
        mDirection = directionOf(angle);
    }
}

void UnitPath::moveTo(const Vec2& position) {
    mPosition = position;
    if (GameLuaObject* owner = mOwner.get()) owner->getGamePosition()->setPosition(position);
}

void UnitPath::setPosition(const Vec2& position) { moveTo(position); }

void UnitPath::setAngle(float angle) {
    mAngle = angle;
    if (!(mAngle > -360 && mAngle < 360)) __zev_assert(__FILE__, __LINE__, "mAngle>-360 && mAngle<360");
}

float UnitPath::getAngleDegrees() const { return static_cast<float>(mAngle / (2.0 * kPi) * 360.0); }

void UnitPath::setWallTargetsNumAt(int32_t col, int32_t row, bool add) {
    pathFinder::setWallTargetsNum(col, row, add);
    pathFinder::setWallTargetsNum(col + 1, row, add);
    pathFinder::setWallTargetsNum(col, row + 1, add);
    pathFinder::setWallTargetsNum(col + 1, row + 1, add);
}

void UnitPath::updateWayProgressionCoef(const char* name) {
    if (!name || !*name) return;
    const plist::Elem value = pathfindingConfig().getElem(name).getElem("way_progression_coef");
    if (value.isValid()) mWayCoef = value.getFloat(mWayCoef);
}
