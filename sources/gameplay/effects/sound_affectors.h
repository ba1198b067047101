/*
 * The base class holds the window and the interpolation, while each subclass supplies the sound
 * setter and its own copying.
 */
#pragma once

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "sources/gameplay/effects/AffectorInterval.h"

// Game-sound affectors: move the speed or the volume from one value to another over their window. They live on
// the heap.
class SoundValueAffector : public GameSound::Affector {
public:
    SoundValueAffector(float begin, float end, float from, float to) : mInterval(begin, end), mFrom(from), mTo(to) {}
    bool update(GameSound* sound, float dt) override;

protected:
    // Receives the blended value on each active update and the end value once when the window
    // finishes.
    virtual void apply(GameSound* sound, float value) const = 0;

    AffectorInterval mInterval;
    float mFrom, mTo;
};

class SpeedAffector final : public SoundValueAffector {
public:
    using SoundValueAffector::SoundValueAffector;
    GameSound::Affector* clone() const override;
    // Defined in the final class because sizeof uses the static type; in the base it would measure
    // only SoundValueAffector.
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    void apply(GameSound* sound, float value) const override;
};

class VolumeAffector final : public SoundValueAffector {
public:
    using SoundValueAffector::SoundValueAffector;
    GameSound::Affector* clone() const override;
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    void apply(GameSound* sound, float value) const override;
};
