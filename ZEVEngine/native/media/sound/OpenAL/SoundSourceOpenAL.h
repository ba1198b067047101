#pragma once

#include <AL/al.h>

#include <cstdint>

#include "ZEVEngine/native/media/sound/SoundSource.h"

class SoundBufferOpenAL;

// One OpenAL source over a whole-file buffer, or over a stream whose two buffers it refills while it plays.
class SoundSourceOpenAL : public SoundSource {
public:
    explicit SoundSourceOpenAL(SoundBuffer* buffer);
    ~SoundSourceOpenAL() override;

    // Destructor, then back to the manager's pool.
    void destroy() override;
    bool setLoop(bool loop) override;
    bool setVolume(float volume) override;
    bool setPitch(float pitch) override;
    bool update() override;
    bool setState(uint32_t state) override;

    ALuint getSourceName() const { return mSource; }

private:
    SoundBufferOpenAL* alBuffer() const;
    bool isStreamed() const { return mQueued >= 0; }
    // Fills `buffer` (0: the next one) with the stream's next block, from the start again when a looping stream
    // has ended.
    bool refill(ALuint buffer);
    // Fills the stream's next buffer and queues it.
    bool queueNextBuffer();
    void unqueueAll();
    ALint getALState() const;

    ALuint mSource = 0;
    int32_t mQueued = -1;  // -1 over a whole-file buffer
};
