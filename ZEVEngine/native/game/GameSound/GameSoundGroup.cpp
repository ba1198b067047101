/*
 * Limits and attenuates sounds by named groups, kept in one registry sorted by name so that
 * lookups can use a binary search. canPlay() is the check before a sound starts, addSound() lists
 * the sound and starts the group's delay, and getVolumeFactor() gives its volume by distance. The
 * groups share one listener position and one distance scale. update() has to run regularly, as it
 * alone moves the listener and counts the delays down.
 */
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/media/sound/SoundListener.h"

namespace {

// Compared with a squared length, so the listener has to move about 0.32 units before volumes are
// refreshed.
constexpr float kListenerMoveSquared = 0.1f;

SimpleArray<GameSoundGroup*, GameSoundGroup::kMaxGroups> gGroups;
Vec2 gListener{0.0f, 0.0f};
float gScale = 1.0f;

float lengthSquared(const Vec2& v) { return v.x * v.x + v.y * v.y; }

// Index of the first group whose name is not below the given one, or the size when there is none.
// It serves as search result and insertion point: with "a" and "c" listed, "b" gives 1.
uint32_t lowerBound(const char* name) {
    uint32_t low = 0, high = gGroups.size();
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (std::strcmp(gGroups[mid]->getName(), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

}  // namespace

GameSoundGroup::~GameSoundGroup() {
    // Works on a copy, so the loop stays valid if setGroup() takes the sound out of mSounds.
    const std::vector<GameSound*> sounds(mSounds.begin(), mSounds.end());
    for (GameSound* sound : sounds) {
        ZEV_ASSERT(sound->getGroup() == this);
        sound->setGroup(nullptr);
    }
    mSounds.clear();
}

GameSoundGroup* GameSoundGroup::create(const char* name, uint32_t maxSounds, float maxDistance, float delay,
                                       float minDistance3D, float minVolume3D) {
    // A name needs room for its terminator in the 32 characters of mName, so 31 is the longest.
    // The negated comparison also refuses a NaN distance.
    if (!name || !*name || std::strlen(name) >= 32 || minVolume3D > 1.0f || minVolume3D < 0.0f ||
        !(maxDistance > 0.0f) || maxSounds < 1) {
        ZEV_LOG_ERROR("Couldn't create Game Sound Group! Invalid params!\n");
        return nullptr;
    }
    if (find(name)) {
        ZEV_LOG_ERROR("Couldn't create Game Sound Group with name '%s' because it's already exists!\n", name);
        return nullptr;
    }
    if (maxSounds > kMaxSounds) {
        ZEV_LOG_WARNING("Sound limit (%d) for group '%s' is greater then global limit (%d)!\n", int(maxSounds), name,
                        int(kMaxSounds));
        maxSounds = kMaxSounds;
    }
    auto* group = new GameSoundGroup();
    group->mName = name;
    group->mMaxSounds = maxSounds;
    group->mMaxDistance = maxDistance;
    group->mDelay = delay;
    group->mMinDistance3D = minDistance3D;
    group->mMinVolume3D = minVolume3D;
    // Inserting at the lower bound keeps the registry sorted, which find() depends on.
    if (!gGroups.insert(gGroups.begin() + lowerBound(name), group)) {
        // A full registry could never find it again.
        delete group;
        return nullptr;
    }
    return group;
}

bool GameSoundGroup::loadAll(plist::Elem groups) {
    if (!groups.isValid() || groups.getType() != plist::tDict) return false;
    for (int32_t i = 0; i < groups.getNumElems(); ++i) {
        const plist::Elem child = groups.getElemByIndex(i);
        const char* name = child.getName();
        const int32_t maxSounds = child.getElem("max_sounds").getInt(32);
        // A max_sounds below 1 becomes 0, which create() refuses, instead of wrapping to a huge
        // unsigned limit. Delays come in milliseconds and volumes in percent: 250 gives 0.25 s and
        // 30 gives 0.3.
        const GameSoundGroup* group =
            create(name, maxSounds < 1 ? 0u : uint32_t(maxSounds), float(child.getElem("max_dist").getInt(1000)),
                   child.getElem("delayMs").getInt(0) * 0.001f, float(child.getElem("min_dist_3d").getInt(0)),
                   child.getElem("min_volume_3d").getInt(30) * 0.01f);
        if (!group) ZEV_LOG_ERROR("Couldn't load group info with name '%s' from plist!\n", name ? name : "");
    }
    return true;
}

GameSoundGroup* GameSoundGroup::find(const char* name) {
    if (!name || !*name) return nullptr;
    const uint32_t where = lowerBound(name);
    return where < gGroups.size() && std::strcmp(gGroups[where]->getName(), name) == 0 ? gGroups[where] : nullptr;
}

void GameSoundGroup::removeAll() {
    for (GameSoundGroup* group : gGroups) delete group;
    gGroups.clear();
}

uint32_t GameSoundGroup::getNumGroups() { return gGroups.size(); }

void GameSoundGroup::setDistanceScale(float scale) {
    ZEV_ASSERT(scale > 0);
    // A refused value leaves the old scale in place, so the divisions by gScale never meet zero.
    if (scale > 0) gScale = scale;
}

float GameSoundGroup::getDistanceScale() { return gScale; }

const Vec2& GameSoundGroup::getListener() { return gListener; }

bool GameSoundGroup::canPlay(const GameSoundGroup* group, const Vec2* position) {
    if (group->mDelayTimer > 0.0f) return false;
    if (group->mSounds.size() >= group->mMaxSounds) return false;
    if (!position) return true;
    // The listener is kept divided by the scale, so the reach is divided too: a maximum of 1000 at
    // scale 2 reaches 500 units.
    const float reach = group->mMaxDistance / gScale;
    return lengthSquared(gListener - *position) <= reach * reach;
}

float GameSoundGroup::getVolumeFactor(const GameSoundGroup* group, const Vec2& position) {
    const float distance = std::sqrt(lengthSquared(gListener - position)) * gScale;
    const float dmin = group->mMinDistance3D;
    const float dmax = group->mMaxDistance;
    const float vmin = group->mMinVolume3D;
    if (distance > dmax) return vmin;
    // Falls linearly from 1 at dmin to vmin at dmax: with 200, 1000 and 0.3, a distance of 600
    // gives 0.3 + 0.5 * 0.7 = 0.65. The test dmax > dmin prevents a division by zero.
    if (distance >= dmin && dmax > dmin) return vmin + (1.0f - (distance - dmin) / (dmax - dmin)) * (1.0f - vmin);
    return 1.0f;
}

bool GameSoundGroup::addSound(GameSoundGroup* group, GameSound* sound) {
    const bool listed = group->mSounds.indexOf(sound) >= 0;
    ZEV_ASSERT(!listed);
    group->mDelayTimer = group->mDelay;
    // A sound the group cannot list stays out of it: the group could not detach it when it goes.
    return listed || group->mSounds.add(sound);
}

void GameSoundGroup::removeSound(GameSoundGroup* group, GameSound* sound) {
    const int32_t index = group->mSounds.indexOf(sound);
    ZEV_ASSERT(index >= 0);
    if (index >= 0) group->mSounds.removeAtFast(uint32_t(index));
}

void GameSoundGroup::update(float dt) {
    const Vec2 listener = sound_listener::getCameraPosition() / gScale;
    // Measured from the last accepted position, so a slow drift adds up until it passes the
    // threshold.
    if (lengthSquared(listener - gListener) > kListenerMoveSquared) {
        gListener = listener;
        for (GameSoundGroup* group : gGroups)
            for (GameSound* sound : group->mSounds) sound->setFlag(GameSound::gfVolumeDirty);
    }
    // The timer may end slightly below zero, which canPlay() treats as expired.
    for (GameSoundGroup* group : gGroups)
        if (group->mDelayTimer > 0.0f) group->mDelayTimer -= dt;
}
