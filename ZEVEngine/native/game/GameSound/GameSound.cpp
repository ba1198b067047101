#include "game/GameSound/GameSound.h"

void GameSound::init() {}

void GameSound::shutdown() {}
