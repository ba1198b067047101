#pragma once

#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"

// "single": one sound file.
class GameSoundSingleTemplate : public GameSoundTemplate {
public:
    explicit GameSoundSingleTemplate(const char* name) : GameSoundTemplate(name) {}

    static GameSoundTemplate* creator(const char* name);
    static void destroyer(GameSoundTemplate* templ);

    const char* getTypeName() const override { return "single"; }
    GameSound* createSound(const Vec2* position) override;
    bool preload(bool async) override;
    // A string, an array whose first item is the name, or a dict with "name".
    bool load(plist::Elem element) override;
    const char* getSoundName() const { return mSoundName.c_str(); }

private:
    SimpleString<64> mSoundName;
};
