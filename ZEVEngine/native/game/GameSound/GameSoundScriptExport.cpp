#include "ZEVEngine/native/game/GameSound/GameSoundScriptExport.h"

#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"

namespace {

// Every method first checks that the handle's sound still exists.
bool play(GameSound* s) { return GameSound::isAlive(s) && s->play(); }
bool stop(GameSound* s) { return GameSound::isAlive(s) && s->stop(); }
bool isPlaying(GameSound* s) { return GameSound::isAlive(s) && s->isPlaying(); }
bool isLoop(GameSound* s) { return GameSound::isAlive(s) && s->isLoop(); }
bool setLoop(GameSound* s, bool loop) { return GameSound::isAlive(s) && s->setLoop(loop); }
Vec2 getPosition(GameSound* s) { return GameSound::isAlive(s) ? s->getPosition() : Vec2(0.0f, 0.0f); }
bool setPosition(GameSound* s, Vec2 position) { return GameSound::isAlive(s) && s->setPosition(position); }
bool setSpeed(GameSound* s, float speed) { return GameSound::isAlive(s) && s->setSpeed(speed); }
bool setVolume(GameSound* s, float volume) { return GameSound::isAlive(s) && s->setVolume(volume); }
bool addAffector(GameSound* s, GameSound::AffectorWrapper* w) {
    return GameSound::isAlive(s) && s->addAffectorFromWrapper(w);
}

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

void exportClass() {
    luaExportClass<GameSound>({
        {"play", luaMethod<&play>},
        {"stop", luaMethod<&stop>},
        {"isPlaying", luaMethod<&isPlaying>},
        {"isLoop", luaMethod<&isLoop>},
        {"setLoop", luaMethod<&setLoop>},
        {"getPosition", luaMethod<&getPosition>},
        {"setPosition", luaMethod<&setPosition>},
        {"setSpeed", luaMethod<&setSpeed>},
        {"setVolume", luaMethod<&setVolume>},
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
