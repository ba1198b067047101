#pragma once

#include "sources/gameplay/effects/PooledAffector.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "sources/gameplay/map/GameLuaObject.h"

// Affectors that stretch the sprite's width between two points, turned along the line and centred between them.

// Each point is its offset plus, when that sprite was given, the sprite's centre; a given sprite that is gone ends
// the affector.
class StretchSpriteBetweenSpritesAffector final : public PooledAffector<StretchSpriteBetweenSpritesAffector> {
public:
    StretchSpriteBetweenSpritesAffector(Sprite* a, const Vec2& offsetA, Sprite* b, const Vec2& offsetB, float begin,
                                        float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    lifetime::TrackedRef<Sprite> mA, mB;
    Vec2 mOffsetA, mOffsetB;
    AffectorInterval mInterval;
};

// Between two map objects' points + offsets, each end pushed by its overlap turned to the line's direction.
class StretchSpriteBetweenPointsWithOverlapAffector final
    : public PooledAffector<StretchSpriteBetweenPointsWithOverlapAffector> {
public:
    StretchSpriteBetweenPointsWithOverlapAffector(GameLuaObject* a, const Vec2& offsetA, const Vec2& overlapA,
                                                  GameLuaObject* b, const Vec2& offsetB, const Vec2& overlapB,
                                                  float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    lifetime::TrackedRef<GameLuaObject> mA, mB;
    Vec2 mOffsetA, mOverlapA, mOffsetB, mOverlapB;
    AffectorInterval mInterval;
};
