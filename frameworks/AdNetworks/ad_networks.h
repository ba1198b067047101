#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The three rewarded-video networks as the ad centre uses them. Every delegate call comes on the main thread.
namespace adnetworks {

// A zone-based network: videos are asked for and played per zone.
class ZoneVideoDelegate {
public:
    virtual void zoneAttemptFinished(const std::string& zone, bool shown) = 0;
    virtual void zoneReward(const std::string& zone, bool success, const std::string& currency, int32_t amount) = 0;
    virtual void zoneAvailabilityChanged(const std::string& zone, bool available) = 0;

protected:
    ~ZoneVideoDelegate() = default;
};

class ZoneVideoNetwork {
public:
    virtual ~ZoneVideoNetwork() = default;
    virtual void configure(const std::string& appId, const std::vector<std::string>& zones, ZoneVideoDelegate* delegate) = 0;
    virtual bool isRewardVideoAvailable(const std::string& zone) const = 0;
    virtual void playVideo(const std::string& zone) = 0;
};

// A network that fetches one campaign at a time.
class CampaignDelegate {
public:
    virtual void campaignReady() = 0;
    virtual void campaignError(const std::string& error) = 0;
    // finishState: kCampaignCompleted when watched to the end.
    virtual void campaignFinished(int32_t finishState) = 0;

protected:
    ~CampaignDelegate() = default;
};

constexpr int32_t kCampaignCompleted = 2;

class CampaignNetwork {
public:
    virtual ~CampaignNetwork() = default;
    virtual bool isSupported() const = 0;
    virtual void initialize(const std::string& gameId, CampaignDelegate* delegate, bool testMode) = 0;
    virtual void setDebugMode(bool debug) = 0;
    virtual bool isReady() const = 0;
    virtual void show() = 0;
};

// A rewarded-video and offer-wall network: one video requested at a time.
class RewardedVideoDelegate {
public:
    virtual void videoReceived() = 0;
    virtual void videoReceiveFailed(const std::string& error) = 0;
    // reason 0: watched to the end.
    virtual void videoDismissed(int32_t reason) = 0;
    virtual void videoStartFailed(const std::string& error) = 0;

protected:
    ~RewardedVideoDelegate() = default;
};

class RewardedVideoNetwork {
public:
    virtual ~RewardedVideoNetwork() = default;
    virtual void start(const std::string& appId, const std::string& securityToken) = 0;
    virtual void setLogLevel(int32_t level) = 0;
    virtual void setDelegate(RewardedVideoDelegate* delegate) = 0;
    virtual void setShowToastOnCompletion(bool show) = 0;
    virtual void requestVideo() = 0;
    virtual void presentVideo() = 0;
};

struct Networks {
    ZoneVideoNetwork& zone;
    CampaignNetwork& campaign;
    RewardedVideoNetwork& rewarded;
};

}  // namespace adnetworks
