/*
 * Blends a sound's value linearly across a time window, with the subclass's apply() choosing which
 * property receives it. Clones resume at the same point of the window.
 */
#include "sources/gameplay/effects/sound_affectors.h"

bool SoundValueAffector::update(GameSound* sound, float dt) {
    mInterval.advance(dt);
    if (mInterval.isActive()) {
        apply(sound, mFrom + (mTo - mFrom) * mInterval.getProgress());
        return true;
    }
    // Not active and not finished means the window has yet to begin, so the sound stays untouched.
    if (!mInterval.isFinished()) return true;
    // Applies the exact target, since the last active step generally falls short of it.
    apply(sound, mTo);
    return false;
}

GameSound::Affector* SpeedAffector::clone() const {
    auto* copy = new SpeedAffector(mInterval.getBegin(), mInterval.getEnd(), mFrom, mTo);
    // The constructor takes only the window's bounds, so elapsed time is carried over separately.
    copy->mInterval.setTime(mInterval.getTime());
    return copy;
}

void SpeedAffector::apply(GameSound* sound, float value) const { sound->setSpeed(value); }

GameSound::Affector* VolumeAffector::clone() const {
    auto* copy = new VolumeAffector(mInterval.getBegin(), mInterval.getEnd(), mFrom, mTo);
    copy->mInterval.setTime(mInterval.getTime());
    return copy;
}

void VolumeAffector::apply(GameSound* sound, float value) const { sound->setVolume(value); }
