/*
 * Tracks which ad providers have a video ready and passes prepare and show requests to the
 * platform layer, whose callbacks bring the results back. A request lowers the provider's flag,
 * onVideoPrepared sets it from the answer and tells the listener, and a show lowers it again. The
 * music pause taken in showVideo is ended by onVideoShown, or by showVideo itself when the
 * platform refuses.
 */
#include "ZEVEngine/native/common/ads_manager.h"

#include <cstring>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/media/music/music.h"

namespace {

// Indexed by Provider, so the order has to follow that enum: "Unity" is found at 5, which is
// apUnity.
const char* const kProviderNames[ads_manager::numProviders] = {"ZEV",   "Flurry", "SponsorPay", "AdColony",
                                                               "Vungle", "Unity", "Fyber",      "AdMob"};

uint8_t gAvailable[ads_manager::numProviders];
ads_manager::StateListener gListener = nullptr;

bool isProvider(int32_t provider) { return provider >= 0 && provider < ads_manager::numProviders; }

void clearStates() { std::memset(gAvailable, 0, sizeof(gAvailable)); }

}  // namespace

namespace ads_manager {

void init() {
    clearStates();
    gListener = nullptr;
}

void shutdown() {
    gListener = nullptr;
    platform::setVideoAdListener(nullptr);
    clearStates();
}

void setStateListener(StateListener listener) { gListener = listener; }

bool getProviderState(int32_t provider) { return isProvider(provider) && gAvailable[provider] != 0; }

bool requestVideo(int32_t provider) {
    if (!isProvider(provider)) {
        ZEV_LOG_ERROR("Couldn't request video of unknown provider %d!\n", provider);
        return false;
    }
    // Lowered before the call, so that an answer given during prepareVideoAd is not overwritten.
    gAvailable[provider] = 0;
    return platform::prepareVideoAd(&provider, 1, &onVideoPrepared);
}

bool showVideo(int32_t provider, int32_t reward) {
    music::setPaused(true);
    const bool shown = platform::showVideoAd(reward, &provider, 1, &onVideoShown);
    // An unknown provider still reaches the platform, so the index is checked before the array is
    // written.
    if (isProvider(provider)) gAvailable[provider] = 0;
    // A refused show has reported already or never will: either way the music plays again.
    if (!shown) music::setPaused(false);
    return shown;
}

int32_t getProviderByName(const char* name) {
    for (int32_t i = 0; name && i < numProviders; ++i) {
        if (std::strcmp(kProviderNames[i], name) == 0) return i;
    }
    return numProviders;
}

void onVideoPrepared(int32_t provider, int32_t available) {
    if (!isProvider(provider)) return;
    gAvailable[provider] = available != 0;
    if (gListener) gListener(provider, available != 0);
}

void onVideoShown(int32_t provider, int32_t reward) {
    music::setPaused(false);
    // The event data lives on this stack frame; a listener that needs it later must copy it.
    VideoAdFinished finished{provider, reward};
    event::fire(EVENT_VIDEO_AD_FINISHED, &finished);
}

}  // namespace ads_manager
