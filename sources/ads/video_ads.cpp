#include "sources/ads/video_ads.h"

#include "sources/gameAPI/logic/config_reader.h"

namespace video_ads {

int32_t getVideoAdSpeedUpTimeSeconds() {
    return gameAPI::config_reader::getInt(gameAPI::config_reader::document(ctAd), "videoAdSpeedUpTimeSeconds", 900);
}

}  // namespace video_ads
