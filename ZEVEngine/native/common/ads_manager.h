#pragma once

#include <cstdint>

// The engine's rewarded-video ads: one availability flag per provider, prepare and show requests to the
// platform, the music paused while a video plays, and EVENT_VIDEO_AD_FINISHED (a VideoAdFinished) for every
// show. Main thread only.
namespace ads_manager {

enum Provider : int32_t {
    apZEV = 0,
    apFlurry,
    apSponsorPay,
    apAdColony,
    apVungle,
    apUnity,
    apFyber,
    apAdMob,
    numProviders,
};

// Reward of a show that no network could play.
constexpr int32_t kNoVideoReward = -1;

// Data of EVENT_VIDEO_AD_FINISHED.
struct VideoAdFinished {
    int32_t provider;
    int32_t reward;  // the amount when watched to the end, 0 when closed early, kNoVideoReward when none could show
};

using StateListener = void (*)(int32_t provider, bool available);

void init();
void shutdown();

void setStateListener(StateListener listener);
bool getProviderState(int32_t provider);
// Clears the provider's flag and asks the platform to prepare its video.
bool requestVideo(int32_t provider);
// Pauses the music and asks the platform to show the provider's video; the hook's answer.
bool showVideo(int32_t provider, int32_t reward);
// The provider of the exact name, numProviders when there is none.
int32_t getProviderByName(const char* name);

// The platform's callbacks.
void onVideoPrepared(int32_t provider, int32_t available);
void onVideoShown(int32_t provider, int32_t reward);

}  // namespace ads_manager
