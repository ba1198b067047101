#pragma once

#include "sources/gameplay/effects/PooledAffector.h"
#include "sources/gameplay/effects/setter_affectors.h"

// Affectors that add clones of other affectors to their game sprite over time. They hold one reference to each
// prototype; the prototypes themselves never run. Their clones restart.

// After firstDelay adds a clone of the first prototype, after secondDelay more one of the second, and ends. An
// absent prototype is skipped.
class SequenceAffector final : public PooledAffector<SequenceAffector> {
public:
    SequenceAffector(GameSprite::Affector* first, GameSprite::Affector* second, float firstDelay, float secondDelay);
    bool update(GameSprite* gameSprite, float dt) override;
    GameSprite::Affector* clone() const override;

private:
    GameSprite::AffectorWrapper mFirst, mSecond;
    float mFirstDelay, mSecondDelay;
    float mCountdown;
    bool mSecondPhase = false;
};

// Adds a clone of its prototype after `time`, then after every delay + randomDelay * random; never ends by itself.
// Without a prototype it ends at once.
class LoopAnotherAffector final : public PooledAffector<LoopAnotherAffector, SetValueAffector> {
public:
    LoopAnotherAffector(GameSprite::Affector* prototype, float time, float delay, float randomDelay);
    bool update(GameSprite* gameSprite, float dt) override;
    void setValue(GameSprite* gameSprite) override;
    GameSprite::Affector* clone() const override;

private:
    GameSprite::AffectorWrapper mPrototype;
    float mTime, mDellay, mRandomDellay;
};
