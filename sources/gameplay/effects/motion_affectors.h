#pragma once

#include "sources/gameplay/effects/PooledAffector.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/map/GameLuaObject.h"

// Affectors that move the sprite by a velocity, keep it with another object or sprite, or set its layer and angle
// from where it is. An affector whose followed object or sprite is gone (or was never given) ends at once.

class VelocityAffector final : public PooledAffector<VelocityAffector> {
public:
    VelocityAffector(const Vec2& velocity, const Vec2& acceleration, float begin, float end, float accelerationBegin,
                     float accelerationEnd);
    // The random form: velocityRandom and accelerationRandom, each times one draw, are added at the first action.
    VelocityAffector(const Vec2& velocity, const Vec2& velocityRandom, const Vec2& acceleration,
                     const Vec2& accelerationRandom, float begin, float end, float accelerationBegin,
                     float accelerationEnd);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    Vec2 mVelocity, mVelocityRandom, mAcceleration, mAccelerationRandom;
    AffectorInterval mLife, mAccelerationWindow;
    bool mRandom = false;
    bool mFirstUpdate = true;
};

class FollowPositionAffector final : public PooledAffector<FollowPositionAffector> {
public:
    FollowPositionAffector(GameLuaObject* object, const Vec2& offset, float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    lifetime::TrackedRef<GameLuaObject> mObject;
    Vec2 mOffset;
    AffectorInterval mInterval;
};

class FollowSpriteAffector final : public PooledAffector<FollowSpriteAffector> {
public:
    FollowSpriteAffector(Sprite* target, const Vec2& offset, float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    lifetime::TrackedRef<Sprite> mTarget;
    Vec2 mOffset;
    AffectorInterval mInterval;
};

class FollowLayerAffector final : public PooledAffector<FollowLayerAffector> {
public:
    FollowLayerAffector(Sprite* target, int32_t layerOffset, float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    lifetime::TrackedRef<Sprite> mTarget;
    int32_t mLayerOffset;
    AffectorInterval mInterval;
};

// Sets the layer to the sprite's vertical centre + 1000 + offset at its first action and again half-way.
class UpdateLayerAffector final : public PooledAffector<UpdateLayerAffector> {
public:
    UpdateLayerAffector(int32_t layerOffset, float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    int32_t mLayerOffset;
    AffectorInterval mInterval;
    bool mStartDone = false;
    bool mHalfDone = false;
};

// Turns the sprite along its movement between the centres seen at two successive updates.
class RotateOnTrajectoryAffector final : public PooledAffector<RotateOnTrajectoryAffector> {
public:
    RotateOnTrajectoryAffector(float begin, float end, float angleOffset, const Vec2& start);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mAngleOffset;
    Vec2 mPrevious;
};
