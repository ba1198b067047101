#pragma once

#include <AL/al.h>

#include <cstdint>

#include "ZEVEngine/native/media/sound/SoundBuffer.h"

// One OpenAL buffer with a whole file's samples, or two that a stream's source fills and queues in turn.
class SoundBufferOpenAL : public SoundBuffer {
public:
    SoundBufferOpenAL(const char* name, SoundLoader* loader);
    ~SoundBufferOpenAL() override;

    // Destructor, then back to the manager's pool.
    void destroy() override;
    // Seconds of a whole-file buffer; 0 for a stream.
    float getDuration() override;

    // Hands the loader's current data to OpenAL buffer `buffer`.
    bool fillBuffer(ALuint buffer, SoundLoader* loader);
    // Fills `buffer` (0: the buffer after the last filled one) with the stream's next block.
    bool fillNextBuffer(ALuint buffer);

    bool isStreamed() const { return getStreamingLoader() != nullptr; }
    ALuint getLastFilledBuffer() const;

private:
    ALuint mBuffers[2] = {0, 0};
    uint32_t mNumBuffers = 0;
    uint8_t mLastFilledBuffer = 0;
};
