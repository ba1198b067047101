/*
 * Animates a sprite's position, scale, alpha or angle over a time window. Most affectors hand the
 * window and a small callback to a shared runner, and those with an explicit closing value pass a
 * second callback for it; the pulse and the random rotation step the window themselves. Most write
 * absolute values and so override what the sprite had, whereas the float affectors add to its
 * current position. Without a sprite, an update ends the affector.
 */
#include "sources/gameplay/effects/value_affectors.h"

#include <cmath>

#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameplay/effects/affector_shapes.h"

using effects::runThenEndValue;
using effects::runUntilEnd;

namespace {

// The drift of the float affectors: applied on every update of the window, not scaled by dt.
bool drift(AffectorInterval& interval, float dt, float period, const Vec2& base, const Vec2& amplitude,
           Sprite* sprite) {
    // The negated test also rejects a NaN period, and it keeps the division below from meeting
    // zero.
    if (!sprite || !(period > 0.0f)) return false;
    return runUntilEnd(interval, dt, [&](float) {
        const float k = std::cos(2.0f * float(effects::kPi) * interval.getElapsed() / period);
        // The cosine starts at 1, so the step per update swings between base + amplitude / 2 and
        // base - amplitude / 2. A base of 1 and an amplitude of 4 give steps from 3 down to -1
        // half a period later.
        const Vec2 move = base + amplitude * (k / 2.0f);
        sprite->setPosition(sprite->getX() + move.x, sprite->getY() + move.y);
    });
}

}  // namespace

PositionAffector::PositionAffector(const Vec2& from, const Vec2& to, float begin, float end)
    : mFrom(from), mTo(to), mInterval(begin, end) {}

bool PositionAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runUntilEnd(mInterval, dt, [&](float p) { effects::placeCentre(sprite, mFrom + (mTo - mFrom) * p); });
}

ScaleAffector::ScaleAffector(const Vec2& from, const Vec2& to, float begin, float end)
    : mFrom(from), mTo(to), mInterval(begin, end) {}

bool ScaleAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runUntilEnd(mInterval, dt, [&](float p) {
        const Vec2 scale = mFrom + (mTo - mFrom) * p;
        sprite->setScale(scale.x, scale.y);
    });
}

RandomScaleAffector::RandomScaleAffector(const Vec2& min, const Vec2& max, const Vec2& factor, bool proportional,
                                         float begin, float end)
    : mMin(min), mMax(max), mFactor(factor), mProportional(proportional), mInterval(begin, end) {
    // The sizes are drawn once here, so the scale runs smoothly between two fixed values. With min
    // (1, 1), max (2, 3), factor (2, 3) and both draws 0.5, it goes from (1.5, 2) to (3, 6).
    mFrom.x = min.x + effects::randomUnit() * (max.x - min.x);
    mFrom.y = min.y + effects::randomUnit() * (max.y - min.y);
    mTo = mFrom * factor;
    // Both y values must be replaced, since mTo was derived from the separate y draw. The example
    // above becomes (1.5, 1.5) to (3, 3).
    if (proportional) {
        mFrom.y = mFrom.x;
        mTo.y = mFrom.x * factor.x;
    }
}

bool RandomScaleAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runUntilEnd(mInterval, dt, [&](float p) {
        const Vec2 scale = mFrom + (mTo - mFrom) * p;
        sprite->setScale(scale.x, scale.y);
    });
}

GameSprite::Affector* RandomScaleAffector::clone() const {
    // Passes the original ranges rather than the drawn sizes, so the copy draws its own.
    return affector_buffer::make<RandomScaleAffector>(mMin, mMax, mFactor, mProportional, mInterval.getBegin(),
                                                      mInterval.getEnd());
}

ScalePulseAffector::ScalePulseAffector(const Vec2& from, const Vec2& to, float begin, float end, float period)
    : mFrom(from), mTo(to), mInterval(begin, end), mPeriod(period) {}

bool ScalePulseAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite || !(mPeriod > 0.0f)) return false;
    mInterval.advance(dt);
    // Ends without writing a closing scale, so the sprite keeps the one from its last active
    // update.
    if (mInterval.isFinished()) return false;
    if (!mInterval.isActive()) return true;
    // The phase grows only inside the window, so waiting for the window to begin does not shift
    // the pulse.
    mPhase += dt;
    if (mPhase >= mPeriod) mPhase -= mPeriod;
    // mFrom is the middle of the swing, not its lower end: from 1 to 1.2 the scale moves between
    // 1.2 and 0.8.
    const Vec2 scale = mFrom + (mTo - mFrom) * std::cos(2.0f * float(effects::kPi) * mPhase / mPeriod);
    sprite->setScale(scale.x, scale.y);
    return true;
}

AlphaAffector::AlphaAffector(float begin, float end, float from, float to)
    : mInterval(begin, end), mFrom(from), mTo(to) {}

bool AlphaAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runThenEndValue(
        mInterval, dt, [&](float p) { sprite->setAlpha(mFrom + (mTo - mFrom) * p); },
        [&] { sprite->setAlpha(mTo); });
}

AlphaAffectorSineStyle::AlphaAffectorSineStyle(float begin, float end, float alphaA, float alphaB, float frequency)
    : mInterval(begin, end), mAlphaA(alphaA), mAlphaB(alphaB), mFrequency(frequency) {}

float AlphaAffectorSineStyle::alphaAt(float elapsed) const {
    const float amplitude = mAlphaA - mAlphaB;
    return amplitude * std::sin(elapsed * mFrequency) + amplitude;
}

bool AlphaAffectorSineStyle::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runThenEndValue(
        mInterval, dt, [&](float) { sprite->setAlpha(alphaAt(mInterval.getElapsed())); },
        [&] { sprite->setAlpha(alphaAt(mInterval.getEnd() - mInterval.getBegin())); });
}

BlinkAffector::BlinkAffector(float begin, float end, float alphaA, float alphaB, float period)
    : mInterval(begin, end), mAlphaA(alphaA), mAlphaB(alphaB), mPeriod(period) {}

bool BlinkAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runThenEndValue(
        mInterval, dt,
        [&](float) {
            if (mInterval.getTime() - mLastSwitch < mPeriod) return;
            // Stores the actual time, so any overshoot delays the following switches. With a
            // period of 0.1 and steps of 0.06, a switch at 0.12 is followed by one at 0.24.
            mLastSwitch = mInterval.getTime();
            sprite->setAlpha(mToggle ? mAlphaB : mAlphaA);
            mToggle = !mToggle;
        },
        [&] { sprite->setAlpha(mAlphaB); });
}

RotateAffector::RotateAffector(float begin, float end, float from, float to)
    : mInterval(begin, end), mFrom(from), mTo(to) {}

bool RotateAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    return runThenEndValue(
        mInterval, dt, [&](float p) { sprite->setAngle(mFrom + (mTo - mFrom) * p); },
        [&] { sprite->setAngle(mTo); });
}

RandomRotateAffector::RandomRotateAffector(float begin, float end, float base, float range)
    : mInterval(begin, end), mTotal(base + math::getRandom01() * range) {}

bool RandomRotateAffector::update(GameSprite* gameSprite, float dt) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return false;
    mInterval.advance(dt);
    // Not limited to the active window: the angle is written on each update, including the last.
    sprite->setAngle(effects::toDegrees(double(mInterval.getProgress() * mTotal)));
    return !mInterval.isFinished();
}

FloatVecAffector::FloatVecAffector(float begin, float end, float period, float baseX, float amplitudeX, float baseY,
                                   float amplitudeY)
    : mInterval(begin, end), mPeriod(period), mBase(baseX, baseY), mAmplitude(amplitudeX, amplitudeY) {}

bool FloatVecAffector::update(GameSprite* gameSprite, float dt) {
    return drift(mInterval, dt, mPeriod, mBase, mAmplitude, gameSprite->getSprite());
}

FloatAffector::FloatAffector(float begin, float end, float period, float base, float amplitude)
    : mInterval(begin, end), mPeriod(period), mBase(base), mAmplitude(amplitude) {}

bool FloatAffector::update(GameSprite* gameSprite, float dt) {
    // Zero x parts in both vectors leave the horizontal position unchanged, so only y drifts.
    return drift(mInterval, dt, mPeriod, Vec2(0.0f, mBase), Vec2(0.0f, mAmplitude), gameSprite->getSprite());
}
