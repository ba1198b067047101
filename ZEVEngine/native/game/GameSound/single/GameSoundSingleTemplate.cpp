/*
 * Turns a configured sound name into playable sounds. load takes the name from the element, and
 * createSound builds a GameSoundSingle from it, passes it through setupSound and then sets the
 * position if one was given. Without a stored name createSound returns null before it asks
 * canPlay.
 */
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingleTemplate.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"

GameSoundTemplate* GameSoundSingleTemplate::creator(const char* name) { return new GameSoundSingleTemplate(name); }

void GameSoundSingleTemplate::destroyer(GameSoundTemplate* templ) {
    ZEV_ASSERT(dynamic_cast<GameSoundSingleTemplate*>(templ) != __null);
    delete templ;
}

bool GameSoundSingleTemplate::load(plist::Elem element) {
    const char* text = nullptr;
    if (element.getType() == plist::tString)
        text = element.getString(nullptr);
    else if (element.getType() == plist::tArray)
        text = element.getElemByIndex(0).getString(nullptr);
    else
        text = element.getElem("name").getString(nullptr);
    // Longer names keep their first 63 characters.
    mSoundName.clear();
    if (text) mSoundName.appendFormat("%.63s", text);
    // A missing name and an empty one end alike: the string was cleared above, so nothing of an
    // earlier load remains and the result is false.
    return !mSoundName.empty();
}

GameSound* GameSoundSingleTemplate::createSound(const Vec2* position) {
    if (mSoundName.empty() || !canPlay(this, position)) return nullptr;
    GameSound* sound = new GameSoundSingle(mSoundName.c_str());
    setupSound(this, sound);
    if (position) sound->setPosition(*position);
    return sound;
}

bool GameSoundSingleTemplate::preload(bool async) { return preloadSound(mSoundName.c_str(), async); }
