#pragma once

#include "sources/gameplay/effects/PooledAffector.h"

// Affectors that move one value of the sprite over their window: position, scale, alpha, angle, or a drift.

class PositionAffector final : public PooledAffector<PositionAffector> {
public:
    PositionAffector(const Vec2& from, const Vec2& to, float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    Vec2 mFrom, mTo;
    AffectorInterval mInterval;
};

class ScaleAffector final : public PooledAffector<ScaleAffector> {
public:
    ScaleAffector(const Vec2& from, const Vec2& to, float begin, float end);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    Vec2 mFrom, mTo;
    AffectorInterval mInterval;
};

// A scale affector whose start scale is drawn between min and max, going to start * factor; proportional keeps
// both axes alike. Every clone draws its own start.
class RandomScaleAffector final : public PooledAffector<RandomScaleAffector> {
public:
    RandomScaleAffector(const Vec2& min, const Vec2& max, const Vec2& factor, bool proportional, float begin,
                        float end);
    bool update(GameSprite* gameSprite, float dt) override;
    GameSprite::Affector* clone() const override;

private:
    Vec2 mMin, mMax, mFactor;
    bool mProportional;
    Vec2 mFrom, mTo;
    AffectorInterval mInterval;
};

// Swings the scale by cos(2 pi a / period) between to and 2 * from - to; a period of 0 or less ends it.
class ScalePulseAffector final : public PooledAffector<ScalePulseAffector> {
public:
    ScalePulseAffector(const Vec2& from, const Vec2& to, float begin, float end, float period);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    Vec2 mFrom, mTo;
    AffectorInterval mInterval;
    float mPeriod;
    float mPhase = 0.0f;
};

class AlphaAffector final : public PooledAffector<AlphaAffector> {
public:
    AlphaAffector(float begin, float end, float from, float to);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mFrom, mTo;
};

// alpha = A * sin(e * frequency) + A with A = alphaA - alphaB; at the end the same at e = end - begin.
class AlphaAffectorSineStyle final : public PooledAffector<AlphaAffectorSineStyle> {
public:
    AlphaAffectorSineStyle(float begin, float end, float alphaA, float alphaB, float frequency);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    float alphaAt(float elapsed) const;

    AffectorInterval mInterval;
    float mAlphaA, mAlphaB, mFrequency;
};

// Switches the alpha to alphaA, alphaB, alphaA... each time a period has passed; alphaB at the end.
class BlinkAffector final : public PooledAffector<BlinkAffector> {
public:
    BlinkAffector(float begin, float end, float alphaA, float alphaB, float period);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mAlphaA, mAlphaB, mPeriod;
    bool mToggle = false;
    float mLastSwitch = 0.0f;
};

class RotateAffector final : public PooledAffector<RotateAffector> {
public:
    RotateAffector(float begin, float end, float from, float to);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mFrom, mTo;
};

// Turns the sprite by p * total (radians, total = base + random * range drawn once; clones keep it).
class RandomRotateAffector final : public PooledAffector<RandomRotateAffector> {
public:
    RandomRotateAffector(float begin, float end, float base, float range);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mTotal;
};

// Moves the sprite on every applied update by (baseX, baseY) + (amplitudeX, amplitudeY) * k / 2 with
// k = cos(2 pi e / period); a period of 0 or less ends it.
class FloatVecAffector final : public PooledAffector<FloatVecAffector> {
public:
    FloatVecAffector(float begin, float end, float period, float baseX, float amplitudeX, float baseY,
                     float amplitudeY);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mPeriod;
    Vec2 mBase, mAmplitude;
};

// FloatVecAffector's drift along y only.
class FloatAffector final : public PooledAffector<FloatAffector> {
public:
    FloatAffector(float begin, float end, float period, float base, float amplitude);
    bool update(GameSprite* gameSprite, float dt) override;

private:
    AffectorInterval mInterval;
    float mPeriod, mBase, mAmplitude;
};
