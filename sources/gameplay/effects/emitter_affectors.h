#pragma once

#include "ZEVEngine/native/game/GameSprite/GameSpriteScriptExport.h"
#include "sources/gameplay/effects/PooledAffector.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"

// Affectors that make new game sprites from a template while they run. An interval of 0 or less makes one
// emission per update; a template that was not given or is gone ends the affector.

// Emits along the path of the sprite's centre, one each time the accumulated time reaches the next interval
// (minInterval + randomInterval * r); each new sprite's layer is its y + 1000 + layerOffset.
class EmitterAffector final : public PooledAffector<EmitterAffector> {
public:
    EmitterAffector(GameSpriteTemplate* tmpl, int16_t layerOffset, float begin, float end, float minInterval,
                    float randomInterval);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    float drawInterval() const;

    lifetime::TrackedRef<GameSpriteTemplate> mTemplate;
    int16_t mLayerOffset;
    AffectorInterval mInterval;
    float mMinInterval, mRandomInterval;
    float mNext;
    float mAccumulator = 0.0f;
    Vec2 mLast{0.0f, 0.0f};
    bool mFirstUpdate = true;
};

// Emits at random points of a rectangle around the sprite's centre + offset, with random layers and angles.
class RectEmitterAffector final : public PooledAffector<RectEmitterAffector> {
public:
    RectEmitterAffector(GameSpriteTemplate* tmpl, const Vec2& offset, const Vec2& area, int32_t layer,
                        int16_t layerRange, float begin, float end, float minInterval, float intervalRange,
                        float angle, float angleRandom);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    float drawInterval() const;
    void emit(const Sprite* emitter, GameSpriteTemplate* tmpl) const;

    lifetime::TrackedRef<GameSpriteTemplate> mTemplate;
    Vec2 mOffset, mArea;
    int32_t mLayer;
    int16_t mLayerRange;
    AffectorInterval mInterval;
    float mMinInterval, mIntervalRange, mAngle, mAngleRandom;
    float mNext;
    float mAccumulator = 0.0f;
};
