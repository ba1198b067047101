#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/flag_set.h"

class SoundBuffer;

// Plays one buffer. Made by the sound manager; the maker holds one reference.
class SoundSource : public RefCount, public FlagSet<unsigned char, unsigned char> {
public:
    enum State : uint32_t { ssInitial = 0, ssStopped = 1, ssPlaying = 2, ssPaused = 3, ssFinished = 4 };
    enum Flags : unsigned char { sfLoop = 1 << 0, sfPausedByDeactivation = 1 << 7 };

    explicit SoundSource(SoundBuffer* buffer);
    // Releases the buffer, then lets the manager drop buffers nobody uses.
    ~SoundSource() override;

    virtual bool setLoop(bool loop);
    // Clamped to 0..1.
    virtual bool setVolume(float volume);
    // Clamped to 0.5..2.
    virtual bool setPitch(float pitch);
    // Answers false once the source is stopped or finished.
    virtual bool update();
    // Entering ssFinished posts EVENT_SOUND_SOURCE_FINISHED with the source.
    virtual bool setState(uint32_t state);

    bool play() { return setState(ssPlaying); }
    bool stop() { return setState(ssStopped); }
    bool setPaused(bool paused) { return setState(paused ? ssPaused : ssPlaying); }

    float getDuration() const;
    uint32_t getState() const { return mState; }
    float getVolume() const { return mVolume; }
    float getPitch() const { return mPitch; }
    bool isLooping() const { return hasFlag(sfLoop); }
    SoundBuffer* getBuffer() const { return mBuffer; }

protected:
    SoundBuffer* mBuffer;
    uint32_t mState = ssInitial;
    float mVolume = 1.0f;
    float mPitch = 1.0f;
};
