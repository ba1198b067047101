/*
 * Keeps what a playing sound needs (volume, pitch, loop flag and play state) and holds a reference
 * on its buffer for as long as it lives. The setters only limit and store values, while play, stop
 * and pause all pass through setState.
 */
#include "ZEVEngine/native/media/sound/SoundSource.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/media/sound/SoundBuffer.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"

SoundSource::SoundSource(SoundBuffer* buffer) : mBuffer(buffer) {
    if (mBuffer) mBuffer->addRef();
}

SoundSource::~SoundSource() {
    // Given back before the manager is told, so the buffer no longer counts this source.
    if (mBuffer) mBuffer->release();
    mBuffer = nullptr;
    if (SoundManager* manager = SoundManager::get()) manager->onSourceDestroyed(this);
}

bool SoundSource::setLoop(bool loop) {
    setFlag(sfLoop, loop);
    return true;
}

bool SoundSource::setVolume(float volume) {
    // A value that is not a number (0 / 0 from a script) is silence rather than an OpenAL error.
    mVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    return true;
}

bool SoundSource::setPitch(float pitch) {
    mPitch = std::isnan(pitch) ? 1.0f : std::min(std::max(pitch, 0.5f), 2.0f);
    return true;
}

bool SoundSource::update() { return mState != ssStopped && mState != ssFinished; }

bool SoundSource::setState(uint32_t state) {
    // A repeated state ends here, so ssFinished is posted once per entry.
    if (state == mState) return true;
    mState = state;
    if (state == ssFinished) event::fire(EVENT_SOUND_SOURCE_FINISHED, this);
    return true;
}

float SoundSource::getDuration() const { return mBuffer ? mBuffer->getDuration() : 0.0f; }
