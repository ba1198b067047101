#pragma once

#include <cstdint>

// Rewarded videos: which network shows a video for each purpose (weighted rotation from the configuration, with
// a fallback to the first ready network), the start and finish actions, and the reward of a watched video.
// Main thread only.
namespace video_ads {

// The ad services a video can come from.
constexpr int32_t numAdServices = 8;
// chooseProvider's answer when no network can show a video.
constexpr int32_t kNoProvider = 8;

enum VideoAdKind : int32_t {
    vkBuildings = 0,
    vkUnits,
    vkTechs,
    vkFortune,
    vkFortuneForce,
    vkNone,
};

enum VideoAdState : int32_t {
    vasOk = 0,
    vasNeedBanner,
    vasLocked,
    numVideoAdStates,
};

void init();
void shutdown();
void onEvent(unsigned char event, void* data);
void onProviderStateChanged(int32_t provider, bool available);

bool isVideoAdShowing();
// Seconds a watched video takes off a running upgrade or production ("ad", "videoAdSpeedUpTimeSeconds").
int32_t getVideoAdSpeedUpTimeSeconds();

// The network for the kind, kNoProvider when none is configured and ready.
int32_t chooseProvider(int32_t kind);
// Starts a video of the kind; false when no network can show one.
bool showVideoAd(int32_t kind);
// Asks the networks that are not ready to prepare a video (own base, videos not disabled).
void requestVideos();

// The scripts' functions.
bool hasVideoAd(const char* kindKey);
int32_t videoAdState();
bool showForBuildingUpgradeSpeedUp(uint32_t buildingUID);
bool showForUnitsProductionSpeedUp(uint32_t starPortUID);
bool showForTechsProductionSpeedUp(uint32_t facilityUID);
bool showForLuckyWheel();
bool showForLuckyWheelForce();
bool isVideoAdForCrystalsAvailable();
bool isVideoAdForSpeedupAvailable();

}  // namespace video_ads
