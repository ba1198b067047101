/*
 * Declares in-memory doubles for the ad networks, the attribution tracker and the conversion
 * tracker. Each class has two sides: the overridden interface, which the code under test calls,
 * and extra methods with which a test triggers events or reads back what was recorded. The two
 * sides meet in plain members without locking, so both belong on one thread. Delegates are held as
 * raw pointers and have to outlive the events scripted on them.
 */
#pragma once

#include <string>
#include <vector>

#include "frameworks/AdNetworks/ad_networks.h"
#include "frameworks/AdNetworks/attribution_tracker.h"
#include "frameworks/AdNetworks/conversion_tracker.h"

// Networks and trackers that tests script: when a video becomes ready, how a shown video ends, what the
// tracker reports. Each remembers what it was configured with and asked to do.
namespace adnetworks {

// Availability and playing are separate flags: playVideo raises the second when the first allows
// it, and either finishAttempt or reward lowers it.
class ScriptedZoneVideoNetwork final : public ZoneVideoNetwork {
public:
    // The zone's video becomes available (the delegate hears of it) or goes.
    void setAvailable(bool available);
    // Lowers the playing flag, then passes shown to the delegate for the first zone; no earlier
    // playVideo is required.
    void finishAttempt(bool shown);
    void reward(bool success, int32_t amount);
    bool isPlaying() const { return mPlaying; }
    const std::string& appId() const { return mAppId; }
    const std::vector<std::string>& zones() const { return mZones; }

    void configure(const std::string& appId, const std::vector<std::string>& zones, ZoneVideoDelegate* delegate) override;
    bool isRewardVideoAvailable(const std::string& zone) const override;
    void playVideo(const std::string& zone) override;

private:
    std::string mAppId;
    std::vector<std::string> mZones;
    // Not owned. The delegate's destructor is protected, so it can't be deleted through this
    // pointer.
    ZoneVideoDelegate* mDelegate = nullptr;
    bool mAvailable = false;
    bool mPlaying = false;
};

// One campaign moves from ready to showing to finished: becomeReady allows show, show trades ready
// for showing, and finish clears showing and hands the state to the delegate.
class ScriptedCampaignNetwork final : public CampaignNetwork {
public:
    void setSupported(bool supported) { mSupported = supported; }
    void becomeReady();
    // Withdraws readiness before the delegate hears of the error, so isReady is already false
    // inside the callback. A campaign being shown stays marked as showing.
    void fail(const std::string& error);
    void finish(int32_t finishState);
    bool isShowing() const { return mShowing; }
    const std::string& gameId() const { return mGameId; }

    bool isSupported() const override { return mSupported; }
    void initialize(const std::string& gameId, CampaignDelegate* delegate, bool testMode) override;
    void setDebugMode(bool) override {}
    bool isReady() const override { return mReady; }
    void show() override;

private:
    // Supported by default; a test that wants the other branch calls setSupported(false) before
    // the code under test asks.
    bool mSupported = true;
    std::string mGameId;
    CampaignDelegate* mDelegate = nullptr;
    bool mReady = false;
    bool mShowing = false;
};

// Requests and events are independent: requestVideo merely counts, and the test decides when
// receiveVideo, dismiss or failStart answers.
class ScriptedRewardedVideoNetwork final : public RewardedVideoNetwork {
public:
    void receiveVideo();
    void dismiss(int32_t reason);
    void failStart(const std::string& error);
    // The running total since construction. Neither a received nor a failed video resets it, so a
    // test sees a renewed request as a step from 1 to 2.
    int32_t videoRequests() const { return mRequests; }
    bool isPresenting() const { return mPresenting; }
    const std::string& appId() const { return mAppId; }
    const std::string& securityToken() const { return mToken; }

    void start(const std::string& appId, const std::string& securityToken) override;
    void setLogLevel(int32_t) override {}
    void setDelegate(RewardedVideoDelegate* delegate) override { mDelegate = delegate; }
    void setShowToastOnCompletion(bool) override {}
    void requestVideo() override { ++mRequests; }
    // Set without checking that a video was received; dismiss and failStart clear it.
    void presentVideo() override { mPresenting = true; }

private:
    std::string mAppId;
    std::string mToken;
    RewardedVideoDelegate* mDelegate = nullptr;
    int32_t mRequests = 0;
    bool mPresenting = false;
};

// Keeps the set-up values and counts launches, while the three report methods forward straight to
// the delegate and store nothing.
class ScriptedAttributionTracker final : public AttributionTracker {
public:
    // The identifier is empty until this is called, which the interface defines as the tracker
    // having none.
    void setDeviceId(const std::string& id) { mDeviceId = id; }
    void reportConversion(const AttributionData& data);
    void failConversion(const std::string& error);
    void reportAppOpen(const AttributionData& data);
    int32_t launches() const { return mLaunches; }
    const std::string& developerKey() const { return mDeveloperKey; }
    const std::string& appId() const { return mAppId; }

    void setup(const std::string& developerKey, const std::string& appId, AttributionTrackerDelegate* delegate) override;
    void trackAppLaunch() override { ++mLaunches; }
    std::string deviceId() const override { return mDeviceId; }

private:
    std::string mDeveloperKey;
    std::string mAppId;
    std::string mDeviceId;
    AttributionTrackerDelegate* mDelegate = nullptr;
    int32_t mLaunches = 0;
};

// Records each call as one line: "usage <id>" or "conversion <id> <label> <value> <repeatable 0/1>".
class ScriptedConversionTracker final : public ConversionTracker {
public:
    const std::vector<std::string>& calls() const { return mCalls; }

    void enableAutomatedUsageReporting(const std::string& conversionId) override {
        mCalls.push_back("usage " + conversionId);
    }
    void reportConversion(const std::string& conversionId, const std::string& label, const std::string& value,
                          bool repeatable) override {
        // Fields are joined by single spaces without quoting: ("7", "start", "0", false) becomes
        // "conversion 7 start 0 0". An empty value leaves two spaces in a row.
        mCalls.push_back("conversion " + conversionId + " " + label + " " + value + " " + (repeatable ? "1" : "0"));
    }

private:
    // Kept in call order, so a test can check the sequence as well as the content.
    std::vector<std::string> mCalls;
};

}  // namespace adnetworks
