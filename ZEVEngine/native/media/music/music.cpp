/*
 * Keeps two track slots, one heard and one fading in, and moves the second into the first once its
 * fade reaches 1. The update handler advances the fade and, at volume 0, counts down to releasing
 * the sources; the event handler clears a current track that has finished. A slot's name can
 * outlive its source, which lets a track requested or released at volume 0 start again when the
 * volume rises. init creates the lock that play, update and the event handler take.
 */
#include "ZEVEngine/native/media/music/music.h"

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/media/sound/SoundSource.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

constexpr float kEpsilon = 0.001f;
// As a time step at fade speed 1 this moves a fade by 1000, which the clamp cuts to a full change,
// so one crossFade call completes the switch.
constexpr float kImmediateStep = 1000.0f;

struct Track {
    SoundSource* source = nullptr;
    SimpleString<256> name;
    bool loop = true;
    // Share of the music volume, 0 to 1; the source is given fade * gVolume.
    float fade = 0.0f;
};

Track gTracks[2];
Track& gCurrent = gTracks[0];
Track& gIncoming = gTracks[1];
float gVolume = 1.0f;
// Fade change per second, 1 / fadeTime: a fade of 2 seconds gives 0.5.
float gFadeSpeed = 0.0f;
float gSilenceTimer = 0.0f;
bool gPaused = false;
CriticalSection* gLock = nullptr;

void releaseSource(Track& track) {
    if (!track.source) return;
    SoundSource* source = track.source;
    // Cleared before the stop, so that an event raised during it finds no matching source in
    // onSoundEvent.
    track.source = nullptr;
    source->stop();
    source->release();
}

void resetTrack(Track& track) {
    releaseSource(track);
    track.name.clear();
    track.loop = true;
    track.fade = 0.0f;
}

// Moves `from` into `to`, leaving `from` without its source.
void moveTrack(Track& to, Track& from) {
    to.source = from.source;
    to.name = from.name;
    to.loop = from.loop;
    to.fade = from.fade;
    from.source = nullptr;
}

bool isZero(float value) { return std::fabs(value) < kEpsilon; }

// On failure the track keeps its name but has no source. While the music is paused the source is
// created but not started.
bool playTrack(Track& track) {
    SoundManager* manager = SoundManager::get();
    SoundSource* source = manager ? manager->createSource(track.name.c_str(), "", false, true) : nullptr;
    if (!source) {
        ZEV_LOG_ERROR("Couldn't play music track with name '%s'!!!\n", track.name.c_str());
        return false;
    }
    track.source = source;
    source->setLoop(track.loop);
    source->setVolume(track.fade * gVolume);
    if (!gPaused) source->play();
    return true;
}

// Both fades move by the same step in opposite directions: at speed 0.5 and dt 0.1 each changes by
// 0.05.
void crossFade(float dt) {
    if (gCurrent.source) {
        gCurrent.fade = std::clamp(gCurrent.fade - gFadeSpeed * dt, 0.0f, 1.0f);
        gCurrent.source->setVolume(gVolume * gCurrent.fade);
    }
    gIncoming.fade = std::clamp(gIncoming.fade + gFadeSpeed * dt, 0.0f, 1.0f);
    if (gIncoming.source) gIncoming.source->setVolume(gVolume * gIncoming.fade);
    if (std::fabs(gIncoming.fade - 1.0f) < kEpsilon) {
        // The incoming track takes over the current slot. moveTrack leaves it without a source, so
        // the reset after it clears the slot and does not stop the music.
        resetTrack(gCurrent);
        moveTrack(gCurrent, gIncoming);
        resetTrack(gIncoming);
    }
}

void update(float dt) {
    CriticalSectionLock lock(gLock);
    if (gPaused || !app::isActive()) return;
    if (gIncoming.source) crossFade(dt);
    // Silence that lasts the whole countdown frees the sources but keeps the names for setVolume.
    // If the volume rises in time they play on, and the next drop to 0 starts the count anew.
    if (isZero(gVolume) && (gCurrent.source || gIncoming.source)) {
        gSilenceTimer -= dt;
        if (gSilenceTimer <= 0.0f) {
            gVolume = 0.0f;
            releaseSource(gCurrent);
            releaseSource(gIncoming);
            gSilenceTimer = 0.0f;
        }
    }
}

void onSoundEvent(unsigned char event, void* data) {
    CriticalSectionLock lock(gLock);
    if (event != EVENT_SOUND_SOURCE_FINISHED || !data || data != gCurrent.source) return;
    // Copied because resetTrack clears the slot's name before the event is fired with it.
    const SimpleString<256> name = gCurrent.name;
    resetTrack(gCurrent);
    event::fire(EVENT_MUSIC_TRACK_FINISHED, const_cast<char*>(name.c_str()));
}

}  // namespace

namespace music {

void init() {
    resetTrack(gCurrent);
    resetTrack(gIncoming);
    gVolume = 1.0f;
    gFadeSpeed = 0.0f;
    gSilenceTimer = 0.0f;
    gPaused = false;
    vary::addHandler(&update, app::kAppQueue);
    event::subscribeHandler(EVENT_SOUND_SOURCE_FINISHED, &onSoundEvent);
    gLock = createCriticalSection();
}

void shutdown() {
    resetTrack(gCurrent);
    resetTrack(gIncoming);
    event::unsubscribeHandler(EVENT_SOUND_SOURCE_FINISHED, &onSoundEvent);
    vary::removeHandler(&update);
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

bool play(const char* name, const char* folder, bool loop, float fadeTime) {
    CriticalSectionLock lock(gLock);
    if (!name || !folder || !*name) {
        ZEV_LOG_ERROR("Fail to play music, invalid param!\n");
        return false;
    }
    if (!SoundManager::get()) {
        ZEV_LOG_ERROR("Couldn't play music track with name '%s'!!!\n", name);
        return false;
    }
    SimpleString<256> path;
    path.format("%s%s%s", folder, *folder ? "/" : "", name);

    if (gCurrent.source && gCurrent.name == path) {
        if (!gIncoming.source) return true;
        // The requested track is the one fading out: after the swap it is the incoming one and
        // fades back in from its present level.
        std::swap(gCurrent, gIncoming);
    }
    if (gIncoming.source) {
        if (gIncoming.name == path) {
            gFadeSpeed = fadeTime > 0.0f ? 1.0f / fadeTime : 1.0f;
            if (fadeTime <= 0.0f) crossFade(kImmediateStep);
            return true;
        }
        // A third track arrives during a fade: the one fading out is dropped, and the one fading
        // in becomes current and fades out from the level it had reached.
        resetTrack(gCurrent);
        moveTrack(gCurrent, gIncoming);
        resetTrack(gIncoming);
    }
    gIncoming.fade = 0.0f;
    gIncoming.name = path;
    gIncoming.loop = loop;
    // At volume 0 no source is made; the name and loop flag stored above are what setVolume starts
    // from later.
    if (!isZero(gVolume) && !playTrack(gIncoming)) return false;
    if (fadeTime > 0.0f) {
        gFadeSpeed = 1.0f / fadeTime;
    } else {
        gFadeSpeed = 1.0f;
        crossFade(kImmediateStep);
    }
    return true;
}

bool isPaused() {
    CriticalSectionLock lock(gLock);
    return gPaused;
}

void setPaused(bool paused) {
    CriticalSectionLock lock(gLock);
    if (paused == gPaused) return;
    // update returns early while this is set, so fades and the silence countdown hold their place.
    gPaused = paused;
    for (Track& track : gTracks)
        if (track.source) track.source->setPaused(paused);
}

float getVolume() {
    CriticalSectionLock lock(gLock);
    return gVolume;
}

void setVolume(float volume) {
    CriticalSectionLock lock(gLock);
    if (std::fabs(gVolume - volume) < kEpsilon) return;
    if (isZero(gVolume) && !gCurrent.source && !gIncoming.source) {
        // A name waiting in the incoming slot is the later request, so it replaces the current
        // one.
        if (!gIncoming.name.empty()) {
            gCurrent.name = gIncoming.name;
            gCurrent.loop = gIncoming.loop;
            gIncoming.name.clear();
        }
        if (!gCurrent.name.empty()) {
            gCurrent.fade = 1.0f;
            // Set before playTrack, which scales the new source's volume by it.
            gVolume = volume;
            playTrack(gCurrent);
        }
    }
    gVolume = volume;
    if (isZero(volume)) gSilenceTimer = kSilenceRelease;
    if (gIncoming.source) gIncoming.source->setVolume(gIncoming.fade * volume);
    if (gCurrent.source) gCurrent.source->setVolume(volume * gCurrent.fade);
}

void stop() {
    gVolume = 0.0f;
    releaseSource(gCurrent);
    releaseSource(gIncoming);
    gSilenceTimer = 0.0f;
}

}  // namespace music
