/*
 * Affectors that write the sprite's position, layer or angle on each update, working with centres
 * so that sprites of different sizes line up. Most hand their timing to runUntilEnd, which applies
 * the rule from the begin time on and once more at the end; the velocity and rotation affectors
 * advance their intervals themselves because they keep state between updates. Followed objects are
 * held through tracked references and looked up again on each update.
 */
#include "sources/gameplay/effects/motion_affectors.h"

#include <cmath>

#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameplay/effects/affector_shapes.h"
#include "sources/gameplay/map/map_geometry.h"

using effects::runUntilEnd;

VelocityAffector::VelocityAffector(const Vec2& velocity, const Vec2& acceleration, float begin, float end,
                                   float accelerationBegin, float accelerationEnd)
    : mVelocity(velocity),
      mVelocityRandom(0.0f),
      mAcceleration(acceleration),
      mAccelerationRandom(0.0f),
      mLife(begin, end),
      mAccelerationWindow(accelerationBegin, accelerationEnd) {}

VelocityAffector::VelocityAffector(const Vec2& velocity, const Vec2& velocityRandom, const Vec2& acceleration,
                                   const Vec2& accelerationRandom, float begin, float end, float accelerationBegin,
                                   float accelerationEnd)
    : VelocityAffector(velocity, acceleration, begin, end, accelerationBegin, accelerationEnd) {
    // A delegating constructor cannot initialise members itself, so the random parts are set here.
    // mRandom stays false in the plain form, which then takes no draws.
    mVelocityRandom = velocityRandom;
    mAccelerationRandom = accelerationRandom;
    mRandom = true;
}

bool VelocityAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    mLife.advance(dt);
    // Both windows advance on each update, even before the life begins, so accelerationBegin
    // counts from the same start as begin.
    mAccelerationWindow.advance(dt);
    if (mLife.isActiveOrFinished()) {
        // Drawn at the first action and not in the constructor, so clones of a prototype that has
        // not yet acted each get their own values. One draw scales both components: a
        // velocityRandom of (10, 20) with a draw of 0.5 adds (5, 10).
        if (mFirstUpdate) {
            mFirstUpdate = false;
            if (mRandom) {
                mVelocity += mVelocityRandom * math::getRandom01();
                mAcceleration += mAccelerationRandom * math::getRandom01();
            }
        }
        // Velocity changes before the move: 100 with acceleration 50 and dt 0.1 becomes 105 and
        // moves the sprite by 10.5.
        if (mAccelerationWindow.isActiveOrFinished()) mVelocity += mAcceleration * dt;
        effects::placeCentre(sprite, effects::centreOf(sprite) + mVelocity * dt);
    }
    return !mLife.isFinished();
}

FollowPositionAffector::FollowPositionAffector(GameLuaObject* object, const Vec2& offset, float begin, float end)
    : mObject(object), mOffset(offset), mInterval(begin, end) {}

bool FollowPositionAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    const GameLuaObject* object = mObject.get();
    // Tested before the interval advances, so losing the object ends the affector even while it
    // waits for its begin time.
    if (!sprite || !object) return false;
    return runUntilEnd(mInterval, dt, [&](float) {
        // The object's centre is in cells and is converted to a position before the offset is
        // added, so mOffset is in position units.
        effects::placeCentre(sprite, map::cellToPos(object->getCenterPosition()) + mOffset);
    });
}

FollowSpriteAffector::FollowSpriteAffector(Sprite* target, const Vec2& offset, float begin, float end)
    : mTarget(target), mOffset(offset), mInterval(begin, end) {}

bool FollowSpriteAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    const Sprite* target = mTarget.get();
    if (!sprite || !target) return false;
    return runUntilEnd(mInterval, dt,
                       [&](float) { effects::placeCentre(sprite, effects::centreOf(target) + mOffset); });
}

FollowLayerAffector::FollowLayerAffector(Sprite* target, int32_t layerOffset, float begin, float end)
    : mTarget(target), mLayerOffset(layerOffset), mInterval(begin, end) {}

bool FollowLayerAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    const Sprite* target = mTarget.get();
    if (!sprite || !target) return false;
    return runUntilEnd(mInterval, dt, [&](float) { sprite->setLayer(target->getLayer() + mLayerOffset); });
}

UpdateLayerAffector::UpdateLayerAffector(int32_t layerOffset, float begin, float end)
    : mLayerOffset(layerOffset), mInterval(begin, end) {}

bool UpdateLayerAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runUntilEnd(mInterval, dt, [&](float p) {
        // If the first action already has progress 0.5 or more, both flags are set in one update
        // and the layer is written once. The final call has progress 1, so the half-way write
        // happens even when a long step skips the middle.
        bool apply = false;
        if (!mStartDone) apply = mStartDone = true;
        if (!mHalfDone && p >= 0.5f) apply = mHalfDone = true;
        if (apply) {
            // With y 300, height 40 and offset 5 the layer is 300 + 20 + 1000 + 5 = 1325.
            sprite->setLayer(effects::truncLayer(sprite->getY() + sprite->getHeight() / 2.0f + 1000.0f +
                                                 float(mLayerOffset)));
        }
    });
}

RotateOnTrajectoryAffector::RotateOnTrajectoryAffector(float begin, float end, float angleOffset, const Vec2& start)
    : mInterval(begin, end), mAngleOffset(angleOffset), mPrevious(start) {}

bool RotateOnTrajectoryAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    const Vec2 centre = effects::centreOf(sprite);
    mInterval.advance(dt);
    if (mInterval.isActiveOrFinished()) {
        // A move of (10, 10) gives 45 degrees plus the offset. A sprite that has not moved gives
        // atan2(0, 0), which is 0, so its angle is the offset alone.
        const double angle = std::atan2(centre.y - mPrevious.y, centre.x - mPrevious.x);
        sprite->setAngle(effects::toDegrees(angle) + mAngleOffset);
    }
    if (mInterval.isFinished()) return false;
    // Recorded before the begin time as well, so the first angle comes from the latest step; the
    // start point given to the constructor serves the first update alone.
    mPrevious = centre;
    return true;
}
