#include "ZEVEngine/native/media/sound/SoundManager.h"

#include "ZEVEngine/native/core/zev_log.h"

bool SoundManager::init(int32_t api) {
    if (api != 0) {
        ZEV_LOG_ERROR("Fail to initialize SoundManager instance, because API value is invalid: '%d'!\n", api);
        return false;
    }
    // The OpenAL back-end comes with the sound manager itself; until then there is no instance.
    return false;
}

void SoundManager::shutdown() {}
