#pragma once

#include <cstdint>

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"

// A looped sound that the running technologies of one kind share: the first user starts it, the last one to
// leave stops it and plays it once more fading out over 0.4 s, ending after 0.1 s of silence.
class SharedLoopSound {
public:
    explicit SharedLoopSound(const char* templateName) : mTemplate(templateName) {}

    void acquire();
    void release();
    int32_t getUsers() const { return mUsers; }
    GameSound* getSound() const { return mSound.get(); }

private:
    const char* mTemplate;
    int32_t mUsers = 0;
    // Tracked: scripts may remove every sound (GameSound_removeAll) while it plays.
    lifetime::TrackedRef<GameSound> mSound;
};
