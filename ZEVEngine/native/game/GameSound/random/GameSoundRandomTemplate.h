/*
 * Declares the container template that picks one child at random for each sound.
 */
#pragma once

#include "ZEVEngine/native/game/GameSound/GameSoundContainerTemplate.h"

// "random": one of the children, chosen at random.
class GameSoundRandomTemplate : public GameSoundContainerTemplate {
public:
    explicit GameSoundRandomTemplate(const char* name) : GameSoundContainerTemplate(name) {}

    static GameSoundTemplate* creator(const char* name);
    static void destroyer(GameSoundTemplate* templ);

    // Has to match the name the type is registered under, or its destroyer is not found.
    const char* getTypeName() const override { return "random"; }
    GameSound* createSound(const Vec2* position) override;
};
