#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/platform.h"
#include "frameworks/AdNetworks/ad_networks.h"
#include "frameworks/AdNetworks/attribution_tracker.h"

// The platform side of rewarded videos and install attribution: prepares and shows videos with the networks
// tried in the order asked, turns each network's end of a video into one result per show, and keeps the
// tracker's attribution results for the engine. One instance; the prepare and show hooks are installed by
// start, once the initial loading is complete. Keys and identifiers come from the settings.
class AdCenter final : private adnetworks::ZoneVideoDelegate,
                       private adnetworks::CampaignDelegate,
                       private adnetworks::RewardedVideoDelegate,
                       private adnetworks::AttributionTrackerDelegate {
public:
    // Provider codes the networks serve.
    static constexpr int32_t kZoneProvider = 3;
    static constexpr int32_t kCampaignProvider = 5;
    static constexpr int32_t kRewardedProvider = 6;
    static constexpr int32_t kMaxServices = 8;
    // Seconds between initVideo and the first video request of the rewarded-video network.
    static constexpr float kFirstRequestDelay = 3.0f;

    AdCenter(adnetworks::Networks networks, adnetworks::AttributionTracker& tracker);
    ~AdCenter();
    AdCenter(const AdCenter&) = delete;
    AdCenter& operator=(const AdCenter&) = delete;

    static AdCenter* get();

    void start();
    void initVideo();
    void onResume();
    void onPause() {}

    void prepareAd(const int32_t* services, int32_t count, platform::VideoAdCallback callback);
    bool showAd(int32_t reward, const int32_t* services, int32_t count, platform::VideoAdCallback callback);

    std::string trackerDeviceId() const { return mTracker.deviceId(); }
    // Each as an XML property list in a new zev_malloc block; none gives null and 0.
    void getAttributionData(void** conversionData, uint32_t* conversionSize, void** openData, uint32_t* openSize) const;

private:
    // Asks the rewarded-video network for its first video once the delay has passed on the update queue.
    class FirstRequestTimer final : public Vary {
    public:
        explicit FirstRequestTimer(AdCenter& owner) : mOwner(owner) {}
        bool update(float step) override;
        void onRemovedFromQueue() override {}

    private:
        AdCenter& mOwner;
        float mElapsed = 0;
    };

    void buildServiceStack(const int32_t* services, int32_t count);
    bool isAvailable(int32_t code) const;
    bool checkServiceAvailability();
    bool tryNextService();
    void returnFromVideo();
    void onResult(bool watched);
    void onServicesUnavailable();
    void notifyDelayed(int32_t code);

    void zoneAttemptFinished(const std::string& zone, bool shown) override;
    void zoneReward(const std::string& zone, bool success, const std::string& currency, int32_t amount) override;
    void zoneAvailabilityChanged(const std::string& zone, bool available) override;
    void campaignReady() override;
    void campaignError(const std::string& error) override;
    void campaignFinished(int32_t finishState) override;
    void videoReceived() override;
    void videoReceiveFailed(const std::string& error) override;
    void videoDismissed(int32_t reason) override;
    void videoStartFailed(const std::string& error) override;
    void conversionDataReceived(const adnetworks::AttributionData& data) override;
    void conversionDataFailed(const std::string& error) override;
    void appOpenAttributionReceived(const adnetworks::AttributionData& data) override;
    void appOpenAttributionFailed(const std::string& error) override;

    adnetworks::Networks mNetworks;
    adnetworks::AttributionTracker& mTracker;
    std::string mZone;
    int32_t mServicesStack[kMaxServices] = {};
    int32_t mServiceTop = -1;
    int32_t mLastPopped = -1;
    platform::VideoAdCallback mCompleteCallback = nullptr;
    int32_t mReward = 0;
    platform::VideoAdCallback mDelayPreparingCallback = nullptr;
    bool mCampaignReady = false;
    bool mCampaignCompleted = false;
    bool mRewardedHasVideo = false;
    FirstRequestTimer mFirstRequestTimer{*this};
    std::optional<adnetworks::AttributionData> mConversionData;
    std::optional<adnetworks::AttributionData> mAppOpenData;
};
