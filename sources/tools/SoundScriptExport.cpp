/*
 * Registers two script classes whose methods are free functions. The sound class goes straight to
 * GameSound, while the music class is split: volume, mute, unmute and playTemp go to musicManager,
 * and the pause pair goes to the engine's music module.
 */
#include "sources/tools/SoundScriptExport.h"

#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/media/music/music.h"
#include "sources/tools/musicManager.h"

namespace {

// The script's mute is a stop of the manager, not a pause. Like the two wrappers below, it gives
// scripts a constant 0, which says nothing about success.
int32_t muteMusic() {
    musicManager::stop();
    return 0;
}

int32_t unmuteMusic() {
    musicManager::unmute();
    return 0;
}

int32_t playTemp(const char* track, bool loop) {
    musicManager::playTrack(track, loop);
    return 0;
}

}  // namespace

namespace sound_export {

void exportSoundManagerClass() {
    luaExportClass<SoundManagerHelper>({
        {"mute", luaStaticMethod<SoundManagerHelper, &GameSound::mute>},
        {"unmute", luaStaticMethod<SoundManagerHelper, &GameSound::unmute>},
        {"isMute", luaStaticMethod<SoundManagerHelper, &GameSound::isMute>},
    });
}

void exportMusicManagerClass() {
    luaExportClass<MusicManager>({
        {"getVolume", luaStaticMethod<MusicManager, &musicManager::getVolume>},
        {"mute", luaStaticMethod<MusicManager, &muteMusic>},
        {"unmute", luaStaticMethod<MusicManager, &unmuteMusic>},
        {"playTemp", luaStaticMethod<MusicManager, &playTemp>},
        {"isPaused", luaStaticMethod<MusicManager, &music::isPaused>},
        {"setPaused", luaStaticMethod<MusicManager, &music::setPaused>},
    });
}

}  // namespace sound_export
