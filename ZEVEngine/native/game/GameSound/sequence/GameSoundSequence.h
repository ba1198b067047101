#pragma once

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"

// Up to four child game sounds played one after the other.
class GameSoundSequence : public GameSound {
public:
    static constexpr uint32_t kMaxChildren = 4;

    // Takes a reference to each child. A child may still be destroyed first (removeAll, shutdown): the sequence
    // then passes it by.
    GameSoundSequence(GameSound* const* children, uint32_t count);
    ~GameSoundSequence() override;

    float getDuration() override { return mDuration; }
    bool setVolume(float volume) override;
    bool setSpeed(float speed) override;
    bool setPosition(const Vec2& position) override;
    bool update(float dt) override;
    uint32_t getNumChildren() const { return mChildren.size(); }
    // Null for a child destroyed since.
    GameSound* getChild(uint32_t index) const { return mChildren[index].get(); }
    uint32_t getCurrentIndex() const { return mCurrent; }
    size_t memoryBytes() const override;

protected:
    void onStateChanged(int32_t state) override;
    void applyVolume(float) override {}
    void applySpeed(float) override {}

private:
    SimpleArray<lifetime::TrackedRef<GameSound>, kMaxChildren> mChildren;
    uint32_t mCurrent = 0;
    float mDuration = 0.0f;
};
