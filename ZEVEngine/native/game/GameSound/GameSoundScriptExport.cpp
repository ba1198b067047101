#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"

#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"

namespace {

// Scripts pass the wrapper as a plain object argument.
bool addAffector(GameSound* s, GameSound::AffectorWrapper* w) { return s->addAffectorFromWrapper(w); }
void removeSound(GameSound* sound) { GameSound::remove(sound); }
// A sound a script makes comes from the scripts' share of the active sounds and holds its object, with the sounds
// it owns, on the script memory account.
GameSound* makeSound(const char* name, const char* what) {
    return luaScriptMemory::makeForScript(
        GameSound::scriptShare(), what, [&] { return GameSound::create(name, nullptr); }, &removeSound,
        [](const GameSound* sound) { return sound->memoryBytes(); });
}
GameSound* createSound(const char* name) { return makeSound(name, "GameSound_create"); }
// A sound a script plays as well, until it ends.
bool playByName(const char* name) {
    GameSound* sound = makeSound(name, "GameSound_play");
    if (!sound) return false;
    const bool started = sound->play();
    sound->release();
    return started;
}

}  // namespace

namespace game_sound_export {

// The binder calls a method only with a sound that stands: a handle of a destroyed one answers nil.
void exportClass() {
    luaExportClass<GameSound>({
        {"play", luaMethod<&GameSound::play>},
        {"stop", luaMethod<&GameSound::stop>},
        {"isPlaying", luaMethod<&GameSound::isPlaying>},
        {"isLoop", luaMethod<&GameSound::isLoop>},
        {"setLoop", luaMethod<&GameSound::setLoop>},
        {"getPosition", luaMethod<&GameSound::getPosition>},
        {"setPosition", luaMethod<&GameSound::setPosition>},
        {"setSpeed", luaMethod<&GameSound::setSpeed>},
        {"setVolume", luaMethod<&GameSound::setVolume>},
        {"addAffectorFromWrapper", luaMethod<&addAffector>},
    });
}

void exportFunctions() {
    luaExportFunctions({
        {"GameSound_play", luaFunction<&playByName>},
        {"GameSound_create", luaFunction<&createSound>},
        {"GameSound_remove", luaFunction<&removeSound>},
        {"GameSound_removeAll", luaFunction<&GameSound::removeAll>},
        {"GameSoundTemplate_preloadByName", luaFunction<&GameSoundTemplate::preloadByName>},
    });
}

}  // namespace game_sound_export
