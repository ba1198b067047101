/*
 * Puts sample data into OpenAL buffers. A whole sound is uploaded once in the constructor, while a
 * stream gets two buffers that are filled through fillNextBuffer as its source asks for them. Each
 * successful fill records the buffer it used; that index tells the source what to attach or queue
 * and picks the next buffer in the rotation.
 */
#include "ZEVEngine/native/media/sound/OpenAL/SoundBufferOpenAL.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/sound/OpenAL/SoundManagerOpenAL.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"

namespace {

// Indexed by the loader's audio format; the last stands for data OpenAL cannot take.
const ALenum openALFormats[] = {AL_FORMAT_MONO8, AL_FORMAT_STEREO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO16, 0};


}  // namespace

SoundBufferOpenAL::SoundBufferOpenAL(const char* name, SoundLoader* loader) : SoundBuffer(name, loader) {
    ZEV_ASSERT(loader && loader->getError() == SoundLoader::eNoError);
    // With a failed loader mNumBuffers stays 0, so the destructor deletes nothing, and
    // fillNextBuffer and getDuration give up early.
    if (!loader || loader->getError() != SoundLoader::eNoError) return;
    mNumBuffers = isStreamed() ? 2 : 1;
    alGenBuffers(static_cast<ALsizei>(mNumBuffers), mBuffers);
    ZEV_AL_CHECK();
    if (!isStreamed()) fillBuffer(mBuffers[0], loader);
}

SoundBufferOpenAL::~SoundBufferOpenAL() {
    if (mNumBuffers > 0) {
        alDeleteBuffers(static_cast<ALsizei>(mNumBuffers), mBuffers);
        ZEV_AL_CHECK();
    }
}

void SoundBufferOpenAL::destroy() {
    auto* manager = static_cast<SoundManagerOpenAL*>(SoundManager::get());
    // The object was built by placement new in pool memory, so its destructor is run by hand
    // instead of through delete; no member may be used after it.
    this->~SoundBufferOpenAL();
    if (manager) manager->releaseBuffer(this);
}

ALuint SoundBufferOpenAL::getLastFilledBuffer() const {
    ZEV_ASSERT(mLastFilledBuffer < (sizeof(mBuffers) / sizeof(mBuffers[0])));
    return mBuffers[mLastFilledBuffer < 2 ? mLastFilledBuffer : 0];
}

bool SoundBufferOpenAL::fillBuffer(ALuint buffer, SoundLoader* loader) {
    const uint32_t audioFormat = loader->getAudioFormat();
    ZEV_ASSERT(audioFormat < sizeof(openALFormats) / sizeof(openALFormats[0]));
    if (audioFormat >= sizeof(openALFormats) / sizeof(openALFormats[0])) return false;
    if (!loader->getCurrentData() || loader->getCurrentSize() == 0) {
        ZEV_LOG_ERROR("fail to fill buffer with name '%s', audio data is invalid!\n", getName());
        return false;
    }
    // Clears any older error, so that the one read after the upload belongs to alBufferData.
    alGetError();
    alBufferData(buffer, openALFormats[audioFormat], loader->getCurrentData(),
                 static_cast<ALsizei>(loader->getCurrentSize()), static_cast<ALsizei>(loader->getSampleRate()));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        ZEV_LOG_ERROR("Error 0x%x while filling buffer with name '%s'\n", error, getName());
        return false;
    }
    for (uint8_t i = 0; i < mNumBuffers; ++i) {
        if (mBuffers[i] == buffer) {
            // A failed upload has returned before this, so the index keeps naming the last buffer
            // that was filled.
            mLastFilledBuffer = i;
            return true;
        }
    }
    ZEV_ASSERT(!"Unknown buffer!");
    return false;
}

bool SoundBufferOpenAL::fillNextBuffer(ALuint buffer) {
    SoundLoader* loader = getStreamingLoader();
    if (!loader || mNumBuffers == 0 || !loader->nextBlock()) return false;
    // With two buffers the index alternates: after buffer 1, (1 + 1) % 2 gives buffer 0.
    if (buffer == 0) buffer = mBuffers[(mLastFilledBuffer + 1) % mNumBuffers];
    return fillBuffer(buffer, loader);
}

float SoundBufferOpenAL::getDuration() {
    if (isStreamed() || mNumBuffers == 0) return 0.0f;
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(mBuffers[0], AL_SIZE, &size);
    alGetBufferi(mBuffers[0], AL_BITS, &bits);
    alGetBufferi(mBuffers[0], AL_CHANNELS, &channels);
    alGetBufferi(mBuffers[0], AL_FREQUENCY, &frequency);
    ZEV_AL_CHECK();
    // Bits of one frame over all channels: 176400 bytes of 16-bit stereo are 1411200 / 32 = 44100
    // frames, one second at 44100 Hz. The 64-bit type keeps size * 8 from overflowing for buffers
    // of 256 MB and more.
    const int64_t frameBits = int64_t(bits) * channels;
    if (frameBits < 1 || frequency <= 0) return 0.0f;
    const int64_t samples = int64_t(size) * 8 / frameBits;
    return static_cast<float>(samples) / static_cast<float>(frequency);
}
