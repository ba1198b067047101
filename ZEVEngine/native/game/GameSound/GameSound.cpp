#include "ZEVEngine/native/game/GameSound/GameSound.h"

void GameSound::init() {}

void GameSound::shutdown() {}
