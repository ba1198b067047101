#pragma once

#include "sources/gameplay/effects/PooledAffector.h"

// Base of the delayed setters: counts its delay down and sets its value once, then ends. A delay of 0 or less sets
// it at the first update.
class SetValueAffector : public CopyableAffector {
public:
    explicit SetValueAffector(float delay) : mDelay(delay), mRemaining(delay) {}
    bool update(GameSprite* gameSprite, float dt) override;
    virtual void setValue(GameSprite* gameSprite) = 0;

protected:
    float mDelay;
    float mRemaining;
};

class SetColorAffector final : public PooledAffector<SetColorAffector, SetValueAffector> {
public:
    SetColorAffector(float delay, uint32_t argb);
    void setValue(GameSprite* gameSprite) override;

private:
    uint32_t mColor;
};

class SetHueAffector final : public PooledAffector<SetHueAffector, SetValueAffector> {
public:
    SetHueAffector(float delay, float hue);
    void setValue(GameSprite* gameSprite) override;

private:
    float mHue;
};

class SetVisibleAffector final : public PooledAffector<SetVisibleAffector, SetValueAffector> {
public:
    SetVisibleAffector(float delay, bool visible);
    void setValue(GameSprite* gameSprite) override;

private:
    bool mVisible;
};

// Shows a frame of the game sprite's animated sprite (nothing for a plain sprite).
class SetFrameAffector final : public PooledAffector<SetFrameAffector, SetValueAffector> {
public:
    SetFrameAffector(float delay, int32_t frame);
    void setValue(GameSprite* gameSprite) override;

private:
    int32_t mFrame;
};

// Centres the sprite at the game sprite's own position + offset + range * (r, r); a clone waits the full delay.
class RandomPositionAffector final : public PooledAffector<RandomPositionAffector, SetValueAffector> {
public:
    RandomPositionAffector(float delay, const Vec2& offset, const Vec2& range);
    void setValue(GameSprite* gameSprite) override;
    GameSprite::Affector* clone() const override;

private:
    Vec2 mOffset, mRange;
};

// Moves the sprite's centre by offset + range * (r - 0.5, r - 0.5); a clone waits the full delay.
class RandomPositionOffsetAffector final : public PooledAffector<RandomPositionOffsetAffector, SetValueAffector> {
public:
    RandomPositionOffsetAffector(float delay, const Vec2& offset, const Vec2& range);
    void setValue(GameSprite* gameSprite) override;
    GameSprite::Affector* clone() const override;

private:
    Vec2 mOffset, mRange;
};
