/*
 * Spawns game sprites from a template while an interval runs. Each update adds dt to an
 * accumulator, and every drawn interval that fits into it yields one emission, with the remainder
 * kept for the next update. This ties the emission rate to time and not to the frame rate. One
 * emitter spreads its sprites along the path of the moving sprite, the other scatters them over a
 * rectangle around it.
 */
#include "sources/gameplay/effects/emitter_affectors.h"

#include "ZEVEngine/native/math/math_common.h"

EmitterAffector::EmitterAffector(GameSpriteTemplate* tmpl, int16_t layerOffset, float begin, float end,
                                 float minInterval, float randomInterval)
    : mTemplate(tmpl),
      mLayerOffset(layerOffset),
      mInterval(begin, end),
      mMinInterval(minInterval),
      mRandomInterval(randomInterval),
      mNext(minInterval) {}

float EmitterAffector::drawInterval() const { return mMinInterval + mRandomInterval * effects::randomUnit(); }

bool EmitterAffector::update(GameSprite* gameSprite, float dt) {
    const Sprite* sprite = gameSprite->getSprite();
    GameSpriteTemplate* tmpl = mTemplate.get();
    // Checked before the interval advances, so a lost template ends the affector even before its
    // begin time.
    if (!sprite || !tmpl) return false;
    const Vec2 centre = effects::centreOf(sprite);
    mInterval.advance(dt);
    if (!mInterval.isActiveOrFinished()) return true;
    // The path starts where the sprite is at the first action; without this the first emission
    // would be interpolated from (0, 0). The first interval is drawn here too, replacing the
    // constructor's minInterval.
    if (mFirstUpdate) {
        mLast = centre;
        mNext = drawInterval();
        mFirstUpdate = false;
    }
    mAccumulator += dt;
    while (mAccumulator >= mNext) {
        // Subtracting an interval of 0 would never shrink the accumulator, so this case emits once
        // at the centre, clears the accumulator and leaves the loop.
        const bool endless = !(mNext > 0.0f);
        // Places the sprite where the path was when the interval ran out: moving from x 0 to 100
        // with 0.05 accumulated and an interval of 0.04 gives x 80.
        const Vec2 point = endless ? centre : mLast + (centre - mLast) * (mNext / mAccumulator);
        if (GameSprite* emitted = GameSpriteTemplate::obtain(tmpl); emitted && emitted->getSprite()) {
            effects::placeCentre(emitted->getSprite(), point);
            // The fraction is cut off: y 250.7 with layerOffset 5 gives layer 1255.
            emitted->getSprite()->setLayer(effects::truncLayer(point.y + 1000.0f + float(mLayerOffset)));
        }
        mAccumulator = endless ? 0.0f : mAccumulator - mNext;
        mNext = drawInterval();
        if (endless || mAccumulator < mNext) mLast = point;
        if (endless) break;
    }
    return !mInterval.isFinished();
}

// mNext is drawn in the initialiser list, so mMinInterval and mIntervalRange must stay declared
// before it in the class.
RectEmitterAffector::RectEmitterAffector(GameSpriteTemplate* tmpl, const Vec2& offset, const Vec2& area,
                                         int32_t layer, int16_t layerRange, float begin, float end, float minInterval,
                                         float intervalRange, float angle, float angleRandom)
    : mTemplate(tmpl),
      mOffset(offset),
      mArea(area),
      mLayer(layer),
      mLayerRange(layerRange),
      mInterval(begin, end),
      mMinInterval(minInterval),
      mIntervalRange(intervalRange),
      mAngle(angle),
      mAngleRandom(angleRandom),
      mNext(drawInterval()) {}

float RectEmitterAffector::drawInterval() const {
    return math::getRandomFloat(mMinInterval, mMinInterval + mIntervalRange);
}

void RectEmitterAffector::emit(const Sprite* emitter, GameSpriteTemplate* tmpl) const {
    GameSprite* emitted = GameSpriteTemplate::obtain(tmpl);
    if (!emitted || !emitted->getSprite()) return;
    // The offsets are centred on zero: an area 100 wide gives x from -50 to 50.
    const float x = math::getRandomFloat(-mArea.x / 2.0f, mArea.x / 2.0f);
    const float y = math::getRandomFloat(-mArea.y / 2.0f, mArea.y / 2.0f);
    const Vec2 point = effects::centreOf(emitter) + mOffset + Vec2(x, y);
    float angle = mAngle;
    if (mAngleRandom != 0.0f) angle += math::getRandom01() * mAngleRandom;
    Sprite* sprite = emitted->getSprite();
    effects::placeCentre(sprite, point);
    sprite->setLayer(math::getRandomInt(mLayer, mLayer + mLayerRange));
    sprite->setAngle(angle);
}

bool RectEmitterAffector::update(GameSprite* gameSprite, float dt) {
    const Sprite* sprite = gameSprite->getSprite();
    GameSpriteTemplate* tmpl = mTemplate.get();
    if (!sprite || !tmpl) return false;
    mInterval.advance(dt);
    if (!mInterval.isActiveOrFinished()) return true;
    mAccumulator += dt;
    while (mNext <= mAccumulator) {
        const bool endless = !(mNext > 0.0f);
        emit(sprite, tmpl);
        // With a fixed interval of 0.04, an accumulated 0.1 emits twice and carries 0.02 over.
        mAccumulator = endless ? 0.0f : mAccumulator - mNext;
        mNext = drawInterval();
        if (endless) break;
    }
    return !mInterval.isFinished();
}
