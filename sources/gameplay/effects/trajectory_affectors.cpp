/*
 * Moves a sprite's centre along a path between two places as a time window advances. The rocket
 * variants rebuild their curve from the objects' current centres on each update and the straight
 * move rereads both centres, so these follow moving objects; the grenade computes its ends once
 * and keeps no reference. Some paths are computed in map cells and converted with cellToPos()
 * before the offsets are added, others directly in converted points, so the two kinds of
 * coordinates must not be mixed.
 */
#include "sources/gameplay/effects/trajectory_affectors.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "sources/gameplay/effects/affector_shapes.h"
#include "sources/gameplay/map/map_geometry.h"

namespace {

Vec2 mapPoint(const GameLuaObject* object) { return map::cellToPos(object->getCenterPosition()); }

}  // namespace

RocketTrajectoryAffector::RocketTrajectoryAffector(const Vec2& start, const Vec2& end, float begin, float endTime,
                                                   float angle)
    : mInterval(begin, endTime), mAngle(angle) {
    setPoints(start, end, angle);
}

// The angle is in degrees and measured from the x axis, not from the line between the points. From
// (0, 0) to (10, 0) with angle 90, the middle control point is (0, 5).
void RocketTrajectoryAffector::setPoints(const Vec2& start, const Vec2& end, float angle) {
    mP0 = start;
    const float half = glm::length(start - end) / 2.0f;
    const float a = angle * effects::kRadiansPerDegree;
    mP1 = start + Vec2(half * std::cos(a), half * std::sin(a));
    mP2 = end;
}

// Repeated linear blending gives the quadratic curve without altering the stored points. With
// control points (0, 0), (0, 5) and (10, 0), t = 0.5 gives q0 = (0, 2.5), q1 = (5, 2.5) and the
// result (2.5, 2.5).
Vec2 RocketTrajectoryAffector::getPoint(float t) const {
    const Vec2 q0 = mP0 + (mP1 - mP0) * t;
    const Vec2 q1 = mP1 + (mP2 - mP1) * t;
    return q0 + (q1 - q0) * t;
}

AdvancedRocketTrajectoryAffector::AdvancedRocketTrajectoryAffector(GameLuaObject* from, const Vec2& fromOffset,
                                                                   GameLuaObject* to, const Vec2& toOffset,
                                                                   float begin, float end, float angle)
    : PooledAffector(from ? from->getCenterPosition() : Vec2(0.0f), to ? to->getCenterPosition() : Vec2(0.0f), begin,
                     end, angle),
      mFrom(from),
      mTo(to),
      mFromOffset(fromOffset),
      mToOffset(toOffset) {}

bool AdvancedRocketTrajectoryAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    const GameLuaObject* from = mFrom.get();
    const GameLuaObject* to = mTo.get();
    if (!sprite || !from || !to) return false;
    // Must be read before advance(): the update that enters the window then places the sprite at t
    // = 0, so the flight starts exactly at its source.
    const bool wasActive = mInterval.isActive();
    mInterval.advance(dt);
    if (mInterval.isActiveOrFinished()) {
        const float t = wasActive ? mInterval.getProgress() : 0.0f;
        setPoints(from->getCenterPosition(), to->getCenterPosition(), mAngle);
        // The offsets are blended after the conversion, so they are in the units cellToPos()
        // returns, not in cells.
        effects::placeCentre(sprite, map::cellToPos(getPoint(t)) + mFromOffset + (mToOffset - mFromOffset) * t);
    }
    return !mInterval.isFinished();
}

MultiRocketTrajectoryAffector::MultiRocketTrajectoryAffector(GameLuaObject* from, const Vec2& fromOffset,
                                                             GameLuaObject* to, const Vec2& toOffset, float begin,
                                                             float end, float height)
    : mFrom(from), mTo(to), mFromOffset(fromOffset), mToOffset(toOffset), mInterval(begin, end), mHeight(height) {
    // With a missing object this leaves the control points unset; update() checks the same
    // references before it reads them.
    updateControlPoints();
}

// The inner points stand straight above or below the ends. Their combined weight at t = 0.5 is
// 0.75, so a height of 100 lifts the middle of the path by 75.
bool MultiRocketTrajectoryAffector::updateControlPoints() {
    const GameLuaObject* from = mFrom.get();
    const GameLuaObject* to = mTo.get();
    if (!from || !to) return false;
    const Vec2 f = mapPoint(from) + mFromOffset;
    const Vec2 t = mapPoint(to) + mToOffset;
    mControl[0] = f;
    mControl[1] = f + Vec2(0.0f, mHeight);
    mControl[2] = t + Vec2(0.0f, mHeight);
    mControl[3] = t;
    return true;
}

// Collapses mControl in place, so updateControlPoints() must run before each call or the next
// curve starts from already blended points.
Vec2 MultiRocketTrajectoryAffector::evaluateBezier(float t) {
    for (int n = 4; n > 2; --n) {
        // Ascending order matters: each entry needs its right neighbour's value from before this
        // pass.
        for (int i = 0; i < n - 1; ++i) mControl[i] = mControl[i] + (mControl[i + 1] - mControl[i]) * t;
    }
    return mControl[0] + (mControl[1] - mControl[0]) * t;
}

bool MultiRocketTrajectoryAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite || !mFrom.get() || !mTo.get()) return false;
    const bool wasActive = mInterval.isActive();
    mInterval.advance(dt);
    if (mInterval.isActiveOrFinished()) {
        const float t = wasActive ? mInterval.getProgress() : 0.0f;
        // The result can be ignored because both references were checked above.
        updateControlPoints();
        effects::placeCentre(sprite, evaluateBezier(t));
    }
    return !mInterval.isFinished();
}

GrenadeTrajectoryAffector::GrenadeTrajectoryAffector(GameLuaObject* from, const Vec2& fromOffset, GameLuaObject* to,
                                                     const Vec2& toOffset, float begin, float end, float height)
    : mValid(from && to),
      mStart(from ? mapPoint(from) + fromOffset : Vec2(0.0f)),
      mEnd(to ? mapPoint(to) + toOffset : Vec2(0.0f)),
      mInterval(begin, end),
      mHeight(height) {}

bool GrenadeTrajectoryAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite || !mValid) return false;
    return effects::runUntilEnd(mInterval, dt, [&](float p) {
        // The rise is zero at both ends and full at the middle: a height of 80 gives 40 at p = 1/6
        // and 80 at p = 0.5.
        const float rise = static_cast<float>(mHeight * std::sin(effects::kPi * p));
        effects::placeCentre(sprite, mStart + (mEnd - mStart) * p + Vec2(0.0f, rise));
    });
}

MoveFromObjectToObjectAffector::MoveFromObjectToObjectAffector(GamePosition* a, const Vec2& offsetA, GamePosition* b,
                                                               const Vec2& offsetB, float begin, float end)
    : mA(a), mB(b), mOffsetA(offsetA), mOffsetB(offsetB), mInterval(begin, end) {}

bool MoveFromObjectToObjectAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    const GamePosition* a = mA.get();
    const GamePosition* b = mB.get();
    if (!sprite || !a || !b) return false;
    return effects::runUntilEnd(mInterval, dt, [&](float p) {
        // Centres are read inside the callback, so the line is taken between where the objects are
        // now.
        const Vec2 ca = a->getCenterPosition();
        const Vec2 cb = b->getCenterPosition();
        effects::placeCentre(sprite, map::cellToPos(ca + (cb - ca) * p) + mOffsetA + (mOffsetB - mOffsetA) * p);
    });
}

GameSprite::Affector* MoveFromObjectToObjectAffector::clone() const {
    // An object already gone is passed on as null, which makes the copy end at its first update.
    return affector_buffer::make<MoveFromObjectToObjectAffector>(mA.get(), mOffsetA, mB.get(), mOffsetB,
                                                                 mInterval.getBegin(), mInterval.getEnd());
}
