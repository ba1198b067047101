/*
 * Keeps a sprite spanning two moving ends, as for a beam or a rope. On each update inside the
 * window the ends are worked out afresh, and one shared helper turns them into scale, angle and
 * centre. The two affectors differ in where the ends come from and in whether an end may be
 * absent.
 */
#include "sources/gameplay/effects/stretch_affectors.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "sources/gameplay/effects/affector_shapes.h"
#include "sources/gameplay/map/map_geometry.h"

namespace {

// For p = (100, 0), q = (0, 0) and a width of 50, the x scale becomes 2, the angle 0 and the
// centre (50, 0). The angle runs from q towards p, so swapping the arguments turns the image half
// round.
void stretchBetween(Sprite* sprite, const Vec2& p, const Vec2& q) {
    const Vec2 d = p - q;
    // A sprite without width cannot be stretched: its scale stays.
    if (sprite->getWidth() > 0.0f) sprite->setScale(glm::length(d) / sprite->getWidth(), sprite->getScaleY());
    sprite->setAngle(effects::toDegrees(std::atan2(d.y, d.x)));
    effects::placeCentre(sprite, p + (q - p) / 2.0f);
}

// The direction from `from` to `at`, through degrees as the angles of sprites are kept.
float directionRadians(const Vec2& at, const Vec2& from) {
    return effects::toDegrees(std::atan2(at.y - from.y, at.x - from.x)) * effects::kRadiansPerDegree;
}

// Rotates v by t radians: (10, 0) turned by pi / 2 becomes (0, 10).
Vec2 turn(const Vec2& v, float t) {
    return Vec2(v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t));
}

}  // namespace

StretchSpriteBetweenSpritesAffector::StretchSpriteBetweenSpritesAffector(Sprite* a, const Vec2& offsetA, Sprite* b,
                                                                         const Vec2& offsetB, float begin, float end)
    : mA(a), mB(b), mOffsetA(offsetA), mOffsetB(offsetB), mInterval(begin, end) {}

bool StretchSpriteBetweenSpritesAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    // Tests for lost rather than null: an end that was never given is allowed, and its offset
    // alone then serves as a fixed point.
    if (!sprite || mA.isLost() || mB.isLost()) return false;
    return effects::runUntilEnd(mInterval, dt, [&](float) {
        const Sprite* a = mA.get();
        const Sprite* b = mB.get();
        stretchBetween(sprite, a ? mOffsetA + effects::centreOf(a) : mOffsetA,
                       b ? mOffsetB + effects::centreOf(b) : mOffsetB);
    });
}

StretchSpriteBetweenPointsWithOverlapAffector::StretchSpriteBetweenPointsWithOverlapAffector(
    GameLuaObject* a, const Vec2& offsetA, const Vec2& overlapA, GameLuaObject* b, const Vec2& offsetB,
    const Vec2& overlapB, float begin, float end)
    : mA(a),
      mB(b),
      mOffsetA(offsetA),
      mOverlapA(overlapA),
      mOffsetB(offsetB),
      mOverlapB(overlapB),
      mInterval(begin, end) {}

bool StretchSpriteBetweenPointsWithOverlapAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    const GameLuaObject* objectA = mA.get();
    const GameLuaObject* objectB = mB.get();
    // Here both objects are required, because each end is built from an object's centre.
    if (!sprite || !objectA || !objectB) return false;
    return effects::runUntilEnd(mInterval, dt, [&](float) {
        const Vec2 a = map::cellToPos(objectA->getCenterPosition()) + mOffsetA;
        const Vec2 b = map::cellToPos(objectB->getCenterPosition()) + mOffsetB;
        // Each direction points from the other end to this one, so a positive overlap x pushes
        // outwards. With a = (100, 0), b = (0, 0) and both overlaps (10, 0), the ends become (110,
        // 0) and (-10, 0).
        const Vec2 a2 = a + turn(mOverlapA, directionRadians(a, b));
        const Vec2 b2 = b + turn(mOverlapB, directionRadians(b, a));
        stretchBetween(sprite, a2, b2);
    });
}
