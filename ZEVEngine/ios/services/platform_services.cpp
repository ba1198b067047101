/*
 * Builds the platform services over back-ends that answer as unavailable and ties them to the life
 * of one PlatformServices object. Construction also installs the hooks for Game Center and the
 * video ads.
 */
#include "ZEVEngine/ios/services/platform_services.h"

#include "ZEVEngine/ios/services/AdCenter.h"
#include "ZEVEngine/ios/services/FacebookManager.h"
#include "ZEVEngine/ios/services/GameCenter.h"
#include "ZEVEngine/ios/services/PurchaseCenter.h"
#include "frameworks/AdNetworks/unavailable_ad_networks.h"
#include "frameworks/GameKit/unavailable_game_kit.h"
#include "frameworks/SocialSDK/unavailable_social_sdk.h"
#include "frameworks/StoreKit/unavailable_store.h"

// Stand-ins first: the services hold them and go before them.
struct PlatformServices::Parts {
    storekit::UnavailableStore store;
    gamekit::UnavailableLocalPlayer player;
    adnetworks::UnavailableZoneVideoNetwork zoneNetwork;
    adnetworks::UnavailableCampaignNetwork campaignNetwork;
    adnetworks::UnavailableRewardedVideoNetwork rewardedNetwork;
    adnetworks::UnavailableAttributionTracker tracker;
    socialsdk::UnavailableSocialSdk social;

    PurchaseCenter purchaseCenter{store};
    GameCenter gameCenter{player};
    AdCenter adCenter{adnetworks::Networks{zoneNetwork, campaignNetwork, rewardedNetwork}, tracker};
    FacebookManager facebookManager{social};
};

PlatformServices::PlatformServices() : mParts(std::make_unique<Parts>()) {
    GameCenter::setupCallbacks();
    // The hook looks the AdCenter up at each call and captures nothing, so a call without one does
    // nothing.
    platform::setInitVideoAdsCallback([] {
        if (AdCenter* ads = AdCenter::get()) ads->initVideo();
    });
}

// This body runs before mParts is destroyed, so the hook is gone by the time the AdCenter goes.
PlatformServices::~PlatformServices() { platform::setInitVideoAdsCallback(nullptr); }
