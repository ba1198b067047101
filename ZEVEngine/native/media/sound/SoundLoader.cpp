#include "ZEVEngine/native/media/sound/SoundLoader.h"

void SoundLoader::init() {}

void SoundLoader::shutdown() {}
