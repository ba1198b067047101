/*
 * Plays a sound buffer through one OpenAL source, either attached whole or as a queue of two
 * stream buffers. Starting a stream fills and queues them; after that each update takes back the
 * played ones, refills them and queues them again, so updates must come often enough for the other
 * buffer to cover the gap. mQueued tells the two kinds apart and counts the queued stream buffers.
 * A stream with nothing queued and no data left finishes.
 */
#include "ZEVEngine/native/media/sound/OpenAL/SoundSourceOpenAL.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundBufferOpenAL.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundManagerOpenAL.h"

SoundSourceOpenAL::SoundSourceOpenAL(SoundBuffer* buffer) : SoundSource(buffer) {
    ZEV_ASSERT(buffer);
    alGetError();
    alGenSources(1, &mSource);
    if (SoundBufferOpenAL* data = alBuffer()) {
        // Moving mQueued from -1 to 0 is what makes isStreamed() true from here on; nothing is
        // queued until playback starts.
        if (data->isStreamed())
            mQueued = 0;
        else
            alSourcei(mSource, AL_BUFFER, static_cast<ALint>(data->getLastFilledBuffer()));
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        ZEV_LOG_ERROR("Error 0x%x while creating source with buffer with name '%s'\n", error,
                      buffer ? buffer->getName() : "");
}

SoundSourceOpenAL::~SoundSourceOpenAL() {
    if (mSource != 0) {
        alDeleteSources(1, &mSource);
        ZEV_AL_CHECK();
    }
}

void SoundSourceOpenAL::destroy() {
    auto* manager = static_cast<SoundManagerOpenAL*>(SoundManager::get());
    this->~SoundSourceOpenAL();
    if (manager) manager->releaseSource(this);
}

SoundBufferOpenAL* SoundSourceOpenAL::alBuffer() const { return static_cast<SoundBufferOpenAL*>(mBuffer); }

ALint SoundSourceOpenAL::getALState() const {
    ALint state = AL_STOPPED;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    ZEV_AL_CHECK();
    return state;
}

bool SoundSourceOpenAL::setLoop(bool loop) {
    SoundSource::setLoop(loop);
    // AL_LOOPING on a queue would repeat the queued buffers instead of the whole sound, so a
    // stream loops in refill by rewinding.
    if (!isStreamed()) {
        alSourcei(mSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        ZEV_AL_CHECK();
    }
    return true;
}

bool SoundSourceOpenAL::setVolume(float volume) {
    SoundSource::setVolume(volume);
    alSourcef(mSource, AL_GAIN, mVolume);
    ZEV_AL_CHECK();
    return true;
}

bool SoundSourceOpenAL::setPitch(float pitch) {
    SoundSource::setPitch(pitch);
    alSourcef(mSource, AL_PITCH, mPitch);
    ZEV_AL_CHECK();
    return true;
}

bool SoundSourceOpenAL::refill(ALuint buffer) {
    SoundBufferOpenAL* data = alBuffer();
    if (!data) return false;
    if (data->fillNextBuffer(buffer)) return true;
    // A looping stream goes on from its start at once, so that the queue never runs dry at the seam.
    if (!isLooping() || !data->isStreamEnd()) return false;
    data->rewind();
    // Tried just once more, so a looping stream that yields no data fails here instead of
    // rewinding forever.
    return data->fillNextBuffer(buffer);
}

bool SoundSourceOpenAL::queueNextBuffer() {
    // The 0 picks the buffer after the last filled one. That buffer must not be in the queue, so
    // this may be called only with fewer than two queued.
    if (!refill(0)) return false;
    const ALuint buffer = alBuffer()->getLastFilledBuffer();
    alSourceQueueBuffers(mSource, 1, &buffer);
    ZEV_AL_CHECK();
    ++mQueued;
    return true;
}

// OpenAL lets go only of buffers it has finished with. That covers the whole queue once the source
// has stopped, so the stop has to come first.
void SoundSourceOpenAL::unqueueAll() {
    ALint queued = 0;
    alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
    ALuint names[2];
    // names has room for the two buffers of a stream; a larger count is not passed on.
    if (queued > 0 && queued <= 2) alSourceUnqueueBuffers(mSource, queued, names);
    ZEV_AL_CHECK();
    mQueued = 0;
}

bool SoundSourceOpenAL::setState(uint32_t state) {
    if (state == mState) return true;
    switch (state) {
        case ssStopped:
            alSourceStop(mSource);
            ZEV_AL_CHECK();
            if (isStreamed()) unqueueAll();
            break;
        case ssFinished:
            if (isStreamed()) unqueueAll();
            break;
        case ssPlaying:
            // Nothing queued: the first start, or a start after a stop or the end.
            if (isStreamed() && mQueued == 0) {
                // A fresh start reads from the beginning. A short sound that does not loop may
                // fill just one buffer, and the second attempt then queues nothing. After a pause
                // the queue is still there, so playback goes on from where it was.
                mBuffer->rewind();
                for (int attempt = 0; attempt < 2; ++attempt) queueNextBuffer();
            }
            alSourcePlay(mSource);
            ZEV_AL_CHECK();
            break;
        case ssPaused:
            alSourcePause(mSource);
            ZEV_AL_CHECK();
            break;
        default: return false;
    }
    return SoundSource::setState(state);
}

bool SoundSourceOpenAL::update() {
    if (mState != ssPlaying) return SoundSource::update();
    // A listener of the finish event may destroy this source: nothing is touched after it.
    if (!isStreamed()) {
        // OpenAL stops a source that does not loop when its buffer ends, and that is how the end
        // is noticed.
        if (getALState() != AL_STOPPED) return true;
        setState(ssFinished);
        return false;
    }
    ALint processed = 0;
    alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
    ZEV_AL_CHECK();
    for (ALint i = 0; i < processed && mQueued > 0; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(mSource, 1, &buffer);
        ZEV_AL_CHECK();
        --mQueued;
        // A buffer that gets new data goes to the back of the queue; without data it stays out,
        // and mQueued falls towards the finish below.
        if (refill(buffer)) {
            alSourceQueueBuffers(mSource, 1, &buffer);
            ZEV_AL_CHECK();
            ++mQueued;
        }
    }
    if (mQueued <= 1) {
        for (int32_t attempt = 0; attempt < 2 - mQueued; ++attempt)
            if (!queueNextBuffer()) break;
    }
    // A stream that has nothing queued and nothing more to give has ended.
    if (mQueued == 0) {
        setState(ssFinished);
        return false;
    }
    // If the queue played out between two updates, OpenAL has stopped the source by itself; with
    // new data queued it has to be started again.
    if (getALState() == AL_STOPPED) {
        alSourcePlay(mSource);
        ZEV_AL_CHECK();
    }
    return true;
}
