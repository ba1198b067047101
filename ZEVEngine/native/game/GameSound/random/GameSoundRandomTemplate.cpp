/*
 * Makes a sound from one randomly picked child, using the container base to resolve and set it up.
 */
#include "ZEVEngine/native/game/GameSound/random/GameSoundRandomTemplate.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/math/math_common.h"

GameSoundTemplate* GameSoundRandomTemplate::creator(const char* name) { return new GameSoundRandomTemplate(name); }

void GameSoundRandomTemplate::destroyer(GameSoundTemplate* templ) {
    ZEV_ASSERT(dynamic_cast<GameSoundRandomTemplate*>(templ) != __null);
    delete templ;
}

GameSound* GameSoundRandomTemplate::createSound(const Vec2* position) {
    // Also keeps the range below valid: three children give 0 to 2, while none would give an upper
    // bound of -1.
    if (getNumChildren() == 0 || !canPlay(this, position)) return nullptr;
    return createChild(uint32_t(math::getRandomInt(0, int32_t(getNumChildren()) - 1)), position);
}
