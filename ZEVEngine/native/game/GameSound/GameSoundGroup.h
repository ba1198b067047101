#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"

class GameSound;

// A named rule shared by the game sounds of a group: how many may exist at once, how long after one joins no
// other may start, how far from the listener they may start and how their volume falls off with distance.
class GameSoundGroup {
public:
    static constexpr uint32_t kMaxGroups = 16;
    static constexpr uint32_t kMaxSounds = 32;

    virtual ~GameSoundGroup();

    // Registers a new group; null (and logged) for bad values, a taken name or a full registry.
    static GameSoundGroup* create(const char* name, uint32_t maxSounds, float maxDistance, float delay,
                                  float minDistance3D, float minVolume3D);
    // One group per child of the "groups" dict.
    static bool loadAll(plist::Elem groups);
    static GameSoundGroup* find(const char* name);
    static void removeAll();
    static uint32_t getNumGroups();
    // Scale of listener distances (the battle camera's zoom); refused unless above 0.
    static void setDistanceScale(float scale);
    static float getDistanceScale();
    static const Vec2& getListener();

    static bool canPlay(const GameSoundGroup* group, const Vec2* position);
    static float getVolumeFactor(const GameSoundGroup* group, const Vec2& position);
    // False when the group is full (32 listed sounds).
    static bool addSound(GameSoundGroup* group, GameSound* sound);
    static void removeSound(GameSoundGroup* group, GameSound* sound);
    // Follows the camera and counts the delays down.
    static void update(float dt);

    const char* getName() const { return mName.c_str(); }
    uint32_t getMaxSounds() const { return mMaxSounds; }
    float getMaxDistance() const { return mMaxDistance; }
    float getDelay() const { return mDelay; }
    float getMinDistance3D() const { return mMinDistance3D; }
    float getMinVolume3D() const { return mMinVolume3D; }
    uint32_t getNumSounds() const { return mSounds.size(); }

private:
    GameSoundGroup() = default;

    SimpleString<32> mName;
    uint32_t mMaxSounds = kMaxSounds;
    float mMaxDistance = 1000.0f;
    float mDelay = 0.0f;
    float mMinDistance3D = 0.0f;
    float mMinVolume3D = 0.3f;
    float mDelayTimer = 0.0f;
    SimpleArray<GameSound*, kMaxSounds> mSounds;
};
