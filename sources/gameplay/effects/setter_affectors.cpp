/*
 * Each affector waits out a delay and then makes one change to the game sprite's sprite: colour,
 * hue, visibility, frame or position. The shared update() owns the countdown and calls the
 * subclass's setValue() once, returning false to end. The sprite is looked up only at that moment,
 * so a game sprite without one when the delay runs out is left unchanged and the affector still
 * ends.
 */
#include "sources/gameplay/effects/setter_affectors.h"

#include "ZEVEngine/native/graphics/2d/AnimSprite.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteColorMatrix.h"

bool SetValueAffector::update(GameSprite* gameSprite, float dt) {
    // With a delay of 0.5 and steps of 0.2 the remainder goes 0.3, 0.1, -0.1, so the value is set
    // on the third update.
    mRemaining -= dt;
    if (mRemaining > 0.0f) return true;
    setValue(gameSprite);
    return false;
}

SetColorAffector::SetColorAffector(float delay, uint32_t argb) : PooledAffector(delay), mColor(argb) {}

void SetColorAffector::setValue(GameSprite* gameSprite) {
    if (Sprite* sprite = gameSprite->getSprite()) sprite->setColorARGB(mColor);
}

SetHueAffector::SetHueAffector(float delay, float hue) : PooledAffector(delay), mHue(hue) {}

void SetHueAffector::setValue(GameSprite* gameSprite) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return;
    if (SSISpriteColorMatrix* matrix = sprite->getColorMatrixShaderInfo()) matrix->adjustColor(mHue, -1.0f, -1.0f);
}

SetVisibleAffector::SetVisibleAffector(float delay, bool visible) : PooledAffector(delay), mVisible(visible) {}

void SetVisibleAffector::setValue(GameSprite* gameSprite) {
    if (Sprite* sprite = gameSprite->getSprite()) sprite->setVisible(mVisible);
}

SetFrameAffector::SetFrameAffector(float delay, int32_t frame) : PooledAffector(delay), mFrame(frame) {}

void SetFrameAffector::setValue(GameSprite* gameSprite) {
    // The cast also yields null for a null sprite, so one test covers both a missing and a plain
    // sprite. The frame is narrowed to 16 bits, so indices must stay within 32767.
    if (auto* anim = dynamic_cast<AnimSprite*>(gameSprite->getSprite())) anim->setFrame(static_cast<int16_t>(mFrame));
}

RandomPositionAffector::RandomPositionAffector(float delay, const Vec2& offset, const Vec2& range)
    : PooledAffector(delay), mOffset(offset), mRange(range) {}

void RandomPositionAffector::setValue(GameSprite* gameSprite) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return;
    // Two separate draws let x and y vary independently; as named locals they are taken in a fixed
    // order, which constructor arguments would not guarantee.
    const float rx = effects::randomUnit();
    const float ry = effects::randomUnit();
    effects::placeCentre(sprite, gameSprite->getPosition() + mOffset + mRange * Vec2(rx, ry));
}

GameSprite::Affector* RandomPositionAffector::clone() const {
    // Built from mDelay rather than mRemaining, and the draws happen in setValue(), so the copy
    // picks its own position.
    return affector_buffer::make<RandomPositionAffector>(mDelay, mOffset, mRange);
}

RandomPositionOffsetAffector::RandomPositionOffsetAffector(float delay, const Vec2& offset, const Vec2& range)
    : PooledAffector(delay), mOffset(offset), mRange(range) {}

void RandomPositionOffsetAffector::setValue(GameSprite* gameSprite) {
    Sprite* sprite = gameSprite->getSprite();
    if (!sprite) return;
    const float rx = effects::randomUnit();
    const float ry = effects::randomUnit();
    // Subtracting 0.5 spreads the jitter to both sides of the offset: with range (40, 20), draws
    // of 0.75 and 0.5 add (10, 0).
    effects::placeCentre(sprite, effects::centreOf(sprite) + mOffset + mRange * Vec2(rx - 0.5f, ry - 0.5f));
}

GameSprite::Affector* RandomPositionOffsetAffector::clone() const {
    return affector_buffer::make<RandomPositionOffsetAffector>(mDelay, mOffset, mRange);
}
