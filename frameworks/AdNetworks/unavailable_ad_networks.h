/*
 * Provides do-nothing implementations of the ad and tracking interfaces, so callers can hold real
 * objects instead of testing for null. Queries give fixed negative or empty answers and commands
 * return without effect. Delegates are dropped on arrival, so callers must not wait for a
 * callback.
 */
#pragma once

#include "frameworks/AdNetworks/ad_networks.h"
#include "frameworks/AdNetworks/attribution_tracker.h"
#include "frameworks/AdNetworks/conversion_tracker.h"

// The networks and the trackers of a platform without them: no video is ever ready, nothing is tracked.
namespace adnetworks {

class UnavailableZoneVideoNetwork final : public ZoneVideoNetwork {
public:
    void configure(const std::string&, const std::vector<std::string>&, ZoneVideoDelegate*) override {}
    // False for whatever zone is asked about, including those passed to configure.
    bool isRewardVideoAvailable(const std::string&) const override { return false; }
    void playVideo(const std::string&) override {}
};

class UnavailableCampaignNetwork final : public CampaignNetwork {
public:
    // Callers can learn here that the network is absent; isReady alone would look like a campaign
    // still loading.
    bool isSupported() const override { return false; }
    void initialize(const std::string&, CampaignDelegate*, bool) override {}
    void setDebugMode(bool) override {}
    bool isReady() const override { return false; }
    void show() override {}
};

class UnavailableRewardedVideoNetwork final : public RewardedVideoNetwork {
public:
    void start(const std::string&, const std::string&) override {}
    void setLogLevel(int32_t) override {}
    void setDelegate(RewardedVideoDelegate*) override {}
    void setShowToastOnCompletion(bool) override {}
    // No videoReceived or videoReceiveFailed follows, so a request stays unanswered.
    void requestVideo() override {}
    void presentVideo() override {}
};

class UnavailableAttributionTracker final : public AttributionTracker {
public:
    void setup(const std::string&, const std::string&, AttributionTrackerDelegate*) override {}
    void trackAppLaunch() override {}
    // The empty string is the interface's own sign for a tracker without an identifier.
    std::string deviceId() const override { return ""; }
};

class UnavailableConversionTracker final : public ConversionTracker {
public:
    void enableAutomatedUsageReporting(const std::string&) override {}
    void reportConversion(const std::string&, const std::string&, const std::string&, bool) override {}
};

}  // namespace adnetworks
