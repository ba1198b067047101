#pragma once

#include "ZEVEngine/native/game/GameSound/GameSoundContainerTemplate.h"

// "sequence": the children played one after the other (the first four).
class GameSoundSequenceTemplate : public GameSoundContainerTemplate {
public:
    explicit GameSoundSequenceTemplate(const char* name) : GameSoundContainerTemplate(name) {}

    static GameSoundTemplate* creator(const char* name);
    static void destroyer(GameSoundTemplate* templ);

    const char* getTypeName() const override { return "sequence"; }
    GameSound* createSound(const Vec2* position) override;
};
