#pragma once

#include "sources/gameplay/effects/PooledAffector.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/GamePosition.h"

// Affectors that fly the sprite from one map object to another. An affector whose object was not given or is gone
// ends at once without moving the sprite.

// A quadratic curve P0, P1, P2 whose middle point lies at half the distance from the start, turned by the angle.
class RocketTrajectoryAffector : public CopyableAffector {
public:
    RocketTrajectoryAffector(const Vec2& start, const Vec2& end, float begin, float endTime, float angle);
    void setPoints(const Vec2& start, const Vec2& end, float angle);
    Vec2 getPoint(float t) const;

protected:
    AffectorInterval mInterval;
    float mAngle;
    Vec2 mP0, mP1, mP2;
};

// The curve is built in map cells from both objects' current centres on every update.
class AdvancedRocketTrajectoryAffector final
    : public PooledAffector<AdvancedRocketTrajectoryAffector, RocketTrajectoryAffector> {
public:
    AdvancedRocketTrajectoryAffector(GameLuaObject* from, const Vec2& fromOffset, GameLuaObject* to,
                                     const Vec2& toOffset, float begin, float end, float angle);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    lifetime::TrackedRef<GameLuaObject> mFrom, mTo;
    Vec2 mFromOffset, mToOffset;
};

// A cubic curve from the source's map point to the target's, both control points raised by the height.
class MultiRocketTrajectoryAffector final : public PooledAffector<MultiRocketTrajectoryAffector> {
public:
    MultiRocketTrajectoryAffector(GameLuaObject* from, const Vec2& fromOffset, GameLuaObject* to,
                                  const Vec2& toOffset, float begin, float end, float height);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    // False when an object is gone.
    bool updateControlPoints();
    Vec2 evaluateBezier(float t);

    lifetime::TrackedRef<GameLuaObject> mFrom, mTo;
    Vec2 mFromOffset, mToOffset;
    AffectorInterval mInterval;
    float mHeight;
    Vec2 mControl[4];
};

// Start and end points fixed at construction; the arc is raised by height * sin(pi p).
class GrenadeTrajectoryAffector final : public PooledAffector<GrenadeTrajectoryAffector> {
public:
    GrenadeTrajectoryAffector(GameLuaObject* from, const Vec2& fromOffset, GameLuaObject* to, const Vec2& toOffset,
                              float begin, float end, float height);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    bool mValid;
    Vec2 mStart, mEnd;
    AffectorInterval mInterval;
    float mHeight;
};

// Straight between two positions' current centres (in cells), offsets blended alike; a clone starts at time 0.
class MoveFromObjectToObjectAffector final : public PooledAffector<MoveFromObjectToObjectAffector> {
public:
    MoveFromObjectToObjectAffector(GamePosition* a, const Vec2& offsetA, GamePosition* b, const Vec2& offsetB,
                                   float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;
    GameSprite::Affector* clone() const override;

private:
    lifetime::TrackedRef<GamePosition> mA, mB;
    Vec2 mOffsetA, mOffsetB;
    AffectorInterval mInterval;
};
