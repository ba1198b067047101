#pragma once

#include "ZEVEngine/native/game/GameSound/GameSound.h"

class SoundSource;

// A game sound over one sound source (none when the manager is inactive or the file can't be loaded; such a
// sound ends at its first update after play).
class GameSoundSingle : public GameSound {
public:
    explicit GameSoundSingle(const char* soundName);
    ~GameSoundSingle() override;

    float getDuration() override;
    size_t memoryBytes() const override { return sizeof(*this); }
    bool setLoop(bool loop) override;
    bool update(float dt) override;
    SoundSource* getSource() const { return mSource; }

protected:
    void onStateChanged(int32_t state) override;
    void applyVolume(float volume) override;
    void applySpeed(float speed) override;

private:
    SoundSource* mSource = nullptr;
};
