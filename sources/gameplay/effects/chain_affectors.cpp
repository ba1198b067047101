/*
 * Affectors that act by cloning: they wait on a timer, then add a fresh clone of a held prototype
 * to the game sprite being updated. The sequence does this in two phases and ends, while the loop
 * rearms its timer after each clone. Cloning either of them clones the prototypes too and starts
 * again from the configured times.
 */
#include "sources/gameplay/effects/chain_affectors.h"

#include "ZEVEngine/native/math/math_common.h"

namespace {

// Adds a clone of the prototype to the game sprite, which keeps its own reference (or refuses it).
void addCloneOf(const GameSprite::AffectorWrapper& prototype, GameSprite* gameSprite) {
    if (!prototype.get()) return;
    GameSprite::Affector* clone = prototype.get()->clone();
    if (!clone) return;
    gameSprite->addAffector(clone);
    clone->release();
}

// A wrapper over a clone of the prototype's affector (empty for none), holding the clone's only reference.
GameSprite::AffectorWrapper cloneHeld(const GameSprite::AffectorWrapper& prototype) {
    if (!prototype.get()) return {};
    GameSprite::Affector* clone = prototype.get()->clone();
    GameSprite::AffectorWrapper held(clone);
    // The wrapper has taken its own reference, so the one from clone() is dropped here; otherwise
    // the clone would never be freed.
    if (clone) clone->release();
    return held;
}

}  // namespace

SequenceAffector::SequenceAffector(GameSprite::Affector* first, GameSprite::Affector* second, float firstDelay,
                                   float secondDelay)
    : mFirst(first), mSecond(second), mFirstDelay(firstDelay), mSecondDelay(secondDelay), mCountdown(firstDelay) {}

bool SequenceAffector::update(GameSprite* gameSprite, float dt) {
    mCountdown -= dt;
    if (mCountdown > 0.0f) return true;
    if (!mSecondPhase) {
        mSecondPhase = true;
        // The countdown restarts from the full second delay, so any overshoot is dropped: with
        // firstDelay 0.1 and steps of 0.04 the first clone comes at 0.12, and secondDelay counts
        // from there.
        mCountdown = mSecondDelay;
        addCloneOf(mFirst, gameSprite);
        return true;
    }
    addCloneOf(mSecond, gameSprite);
    return false;
}

// Replaces the inherited state copy, which would carry over mCountdown and mSecondPhase. The local
// wrappers keep the new prototypes alive until the new affector holds them, and free them if no
// storage was had.
GameSprite::Affector* SequenceAffector::clone() const {
    const GameSprite::AffectorWrapper first = cloneHeld(mFirst);
    const GameSprite::AffectorWrapper second = cloneHeld(mSecond);
    return affector_buffer::make<SequenceAffector>(first.get(), second.get(), mFirstDelay, mSecondDelay);
}

LoopAnotherAffector::LoopAnotherAffector(GameSprite::Affector* prototype, float time, float delay, float randomDelay)
    : PooledAffector(time), mPrototype(prototype), mTime(time), mDellay(delay), mRandomDellay(randomDelay) {
    ZEV_ASSERT(time > 0 || mDellay > 0 || mRandomDellay > 0);
}

bool LoopAnotherAffector::update(GameSprite* gameSprite, float dt) {
    if (!mPrototype.get()) return false;
    // The base's result is ignored, so the loop goes on after each clone.
    SetValueAffector::update(gameSprite, dt);
    return true;
}

void LoopAnotherAffector::setValue(GameSprite* gameSprite) {
    addCloneOf(mPrototype, gameSprite);
    // Rearms the base's timer: delay 0.5, randomDelay 0.2 and a draw of 0.5 give 0.6.
    mRemaining = mDellay + mRandomDellay * math::getRandom01();
}

GameSprite::Affector* LoopAnotherAffector::clone() const {
    const GameSprite::AffectorWrapper prototype = cloneHeld(mPrototype);
    return affector_buffer::make<LoopAnotherAffector>(prototype.get(), mTime, mDellay, mRandomDellay);
}
