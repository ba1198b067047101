/*
 * Starts music by track name and remembers the path of the last successful start, so that a
 * repeated request does not restart it. init has to run before the finished-track handler is
 * subscribed, and shutdown removes that handler again.
 */
#include "sources/tools/musicManager.h"

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/media/music/music.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace {

constexpr float kFadeTime = 0.5f;

SimpleString<256> gCurrentTrack;

// A finished track starts nothing here: the scripts choose the next one.
void onTrackFinished(unsigned char, void*) {}

}  // namespace

namespace musicManager {

void init() {
    gCurrentTrack.clear();
    event::subscribeHandler(EVENT_MUSIC_TRACK_FINISHED, onTrackFinished);
}

void shutdown() { event::unsubscribeHandler(EVENT_MUSIC_TRACK_FINISHED, onTrackFinished); }

void playTrack(const char* name, bool loop) {
    ZEV_ASSERT(name);
    if (!name) return;
    SimpleString<256> path;
    path.format("%s/%s", "media/music", name);
    // Compares full paths, so the same name with a different loop flag is ignored too.
    if (path == gCurrentTrack) return;
    // The path is stored only after a successful start, so a failed track can be requested again.
    if (music::play(path.c_str(), "", loop, kFadeTime)) gCurrentTrack = path;
}

float getVolume() { return music::getVolume(); }

void setVolume(float volume) { music::setVolume(volume); }

void stop() { music::stop(); }

void unmute() {
    const plist::Elem volume = plist::Elem(config::get(ctConfig)).getElemByPath("game.musicVolume");
    // A stored 55 becomes 0.55.
    music::setVolume(volume ? static_cast<float>(volume.getInt(100)) * 0.01f : 1.0f);
}

const char* getCurrentTrack() { return gCurrentTrack.c_str(); }

}  // namespace musicManager
