/*
 * Runs rewarded videos through three networks and hands attribution results to the engine. The
 * engine's hooks are plain functions that reach the instance through gInstance. A show puts the
 * asked providers on a stack and pops them until one starts a video; the network then answers
 * through its delegate methods, which bring the application back and settle the show through
 * onResult. While mCompleteCallback is set a show is pending, and further prepare and show
 * requests are refused. start installs the video hooks, and initVideo configures the networks
 * behind them.
 */
#include "ZEVEngine/ios/services/AdCenter.h"

#include "ZEVEngine/ios/services/plist_dictionary.h"
#include "ZEVEngine/ios/services/record_text.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// Log level of the rewarded-video network: warnings and errors.
constexpr int32_t kRewardedLogLevel = 30;

// The hooks test this, so a call without an instance gets a false or empty answer.
AdCenter* gInstance = nullptr;

bool prepareVideoAdHook(const int32_t* services, int32_t count, platform::VideoAdCallback callback) {
    if (!gInstance) return false;
    gInstance->prepareAd(services, count, callback);
    return true;
}

bool showVideoAdHook(int32_t reward, const int32_t* services, int32_t count, platform::VideoAdCallback callback) {
    return gInstance && gInstance->showAd(reward, services, count, callback);
}

bool getInstallTrackerIdHook(platform::DeviceText& id) {
    if (!gInstance) return false;
    const std::string text = gInstance->trackerDeviceId();
    id.assign(text.c_str(), services::prefixLength(text, 255));
    return true;
}

void getAttributionDataHook(void** conversionData, uint32_t* conversionSize, void** openData, uint32_t* openSize) {
    if (gInstance) {
        gInstance->getAttributionData(conversionData, conversionSize, openData, openSize);
        return;
    }
    *conversionData = *openData = nullptr;
    *conversionSize = *openSize = 0;
}

// Null and 0 are written first, so absent data leaves both outputs defined.
void writeData(const std::optional<adnetworks::AttributionData>& data, void** bytes, uint32_t* size) {
    *bytes = nullptr;
    *size = 0;
    if (data) *bytes = services::writeDictionary(*data, size);
}

}  // namespace

AdCenter::AdCenter(adnetworks::Networks networks, adnetworks::AttributionTracker& tracker)
    : mNetworks(networks), mTracker(tracker) {
    ZEV_ASSERT(gInstance == nullptr);
    gInstance = this;
    mTracker.setup(settings::get(settings::siTrackerDeveloperKey), settings::get(settings::siStoreAppId), this);
    platform::setGetInstallTrackerIdCallback(&getInstallTrackerIdHook);
    platform::setGetAttributionDataCallback(&getAttributionDataHook);
}

AdCenter::~AdCenter() {
    platform::setPrepareVideoAdCallback(nullptr);
    platform::setShowVideoAdCallback(nullptr);
    platform::setGetAttributionDataCallback(nullptr);
    // The tracker was given this object as its delegate, so it is set up again with none before
    // the object goes.
    mTracker.setup("", "", nullptr);
    mNetworks.rewarded.setDelegate(nullptr);
    if (gInstance == this) gInstance = nullptr;
}

AdCenter* AdCenter::get() { return gInstance; }

void AdCenter::start() {
    platform::setPrepareVideoAdCallback(&prepareVideoAdHook);
    platform::setShowVideoAdCallback(&showVideoAdHook);
}

void AdCenter::initVideo() {
    mZone = settings::get(settings::siAdZoneId);
    mNetworks.zone.configure(settings::get(settings::siAdZoneAppId), {mZone}, this);
    if (mNetworks.campaign.isSupported()) {
        mNetworks.campaign.initialize(settings::get(settings::siAdCampaignGameId), this, false);
        mNetworks.campaign.setDebugMode(false);
    } else {
        ZEV_LOG_INFO("AdCenter: campaign videos are not supported by this device\n");
    }
    mRewardedHasVideo = false;
    mNetworks.rewarded.start(settings::get(settings::siAdRewardedAppId), settings::get(settings::siAdRewardedToken));
    mNetworks.rewarded.setLogLevel(kRewardedLogLevel);
    mNetworks.rewarded.setDelegate(this);
    mNetworks.rewarded.setShowToastOnCompletion(false);
    // A negative queue means the timer is not queued, so a second initVideo during the wait does
    // not add it twice.
    if (mFirstRequestTimer._getQueue() < 0 && !vary::addToQueue(&mFirstRequestTimer, app::kAppQueue)) {
        ZEV_LOG_ERROR("AdCenter: couldn't schedule the first video request!\n");
    }
}

// Adds up the steps until the delay is reached: with steps of 1 second the third call brings
// mElapsed to 3, sends the request and returns false to end the timer.
bool AdCenter::FirstRequestTimer::update(float step) {
    mElapsed += step;
    if (mElapsed < kFirstRequestDelay) return true;
    mOwner.mNetworks.rewarded.requestVideo();
    return false;
}

void AdCenter::onResume() { mTracker.trackAppLaunch(); }

// Stores the providers in reverse, so the first one asked for lies on top: {6, 5, 3} becomes {3,
// 5, 6} with mServiceTop 2, and 6 is tried first. Of more than kMaxServices codes the first eight
// are kept.
void AdCenter::buildServiceStack(const int32_t* services, int32_t count) {
    const int32_t used = count < kMaxServices ? count : kMaxServices;
    for (int32_t i = 0; i < used; ++i) mServicesStack[used - 1 - i] = services[i];
    mServiceTop = used - 1;
}

bool AdCenter::isAvailable(int32_t code) const {
    switch (code) {
        case kRewardedProvider: return mRewardedHasVideo;
        case kCampaignProvider: return mCampaignReady && mNetworks.campaign.isReady();
        case kZoneProvider: return mNetworks.zone.isRewardVideoAvailable(mZone);
        default: return false;
    }
}

// Drops unavailable providers from the top, leaving mServiceTop on the first available one, or at
// -1 when there is none. Nothing is started.
bool AdCenter::checkServiceAvailability() {
    while (mServiceTop >= 0 && !isAvailable(mServicesStack[mServiceTop])) --mServiceTop;
    return mServiceTop >= 0;
}

void AdCenter::prepareAd(const int32_t* services, int32_t count, platform::VideoAdCallback callback) {
    if (!services || count < 1 || mCompleteCallback) return;
    buildServiceStack(services, count);
    const bool available = checkServiceAvailability();
    if (!callback) return;
    // With nothing available the callback is kept, so that notifyDelayed can call it when a
    // network gets a video. The immediate answer is then -1 and false.
    if (!available) mDelayPreparingCallback = callback;
    callback(available ? mServicesStack[mServiceTop] : -1, available);
}

// Builds the stack afresh, so providers that prepareAd dropped are tried again. False means either
// a refused request, whose callback is not called, or that no video started, which the callback
// has by then been told as -1.
bool AdCenter::showAd(int32_t reward, const int32_t* services, int32_t count, platform::VideoAdCallback callback) {
    if (!services || count < 1 || mCompleteCallback) return false;
    buildServiceStack(services, count);
    mReward = reward;
    mCompleteCallback = callback;
    return tryNextService();
}

bool AdCenter::tryNextService() {
    while (mServiceTop >= 0) {
        // Popped before it is tried, so a provider gets one try per entry and mLastPopped names it
        // in the result.
        const int32_t code = mServicesStack[mServiceTop--];
        mLastPopped = code;
        bool started = false;
        if (code == kRewardedProvider && mRewardedHasVideo) {
            mNetworks.rewarded.presentVideo();
            started = true;
        } else if (code == kCampaignProvider && isAvailable(code)) {
            mCampaignCompleted = false;
            mNetworks.campaign.show();
            started = true;
        } else if (code == kZoneProvider && isAvailable(code)) {
            mNetworks.zone.playVideo(mZone);
            started = true;
        }
        if (!started) continue;
        // The video covers the game, so the engine is sent to the background; returnFromVideo
        // makes the reverse pair of calls. The test keeps an inactive application from being
        // deactivated twice.
        if (app::isActive()) {
            app::onDeactivate();
            app::onEnterBackground();
        }
        return true;
    }
    onServicesUnavailable();
    return false;
}

void AdCenter::returnFromVideo() {
    // The zone network can report one video through two delegate methods; the later call finds the
    // application active and does nothing.
    if (app::isActive()) return;
    app::onResumeForeground();
    app::onActivate();
}

// Settles the pending show: a reward of 50 gives 50 when watched and 0 when not. A second report
// for the same video finds no callback and is ignored.
void AdCenter::onResult(bool watched) {
    if (!mCompleteCallback) return;
    const platform::VideoAdCallback callback = mCompleteCallback;
    const int32_t reward = watched ? mReward : 0;
    // Cleared before the call, so the callback can ask for the next video at once; showAd refuses
    // while it is set.
    mCompleteCallback = nullptr;
    mReward = 0;
    callback(mLastPopped, reward);
}

void AdCenter::onServicesUnavailable() {
    if (!mCompleteCallback) return;
    const platform::VideoAdCallback callback = mCompleteCallback;
    mCompleteCallback = nullptr;
    mReward = 0;
    // The last provider tried is named: for {6, 3} with neither available the callback gets 3 and
    // -1.
    callback(mLastPopped, -1);
}

void AdCenter::notifyDelayed(int32_t code) {
    if (mDelayPreparingCallback) mDelayPreparingCallback(code, true);
}

void AdCenter::zoneAttemptFinished(const std::string& zone, bool shown) {
    ZEV_LOG_INFO("AdCenter: zone '%s' attempt finished, shown: %s\n", zone.c_str(), shown ? "yes" : "no");
    returnFromVideo();
    onResult(shown);
}

void AdCenter::zoneReward(const std::string& zone, bool success, const std::string&, int32_t amount) {
    ZEV_LOG_INFO("AdCenter: zone '%s' reward: %s, amount %d\n", zone.c_str(), success ? "yes" : "no", amount);
    returnFromVideo();
    onResult(success);
}

void AdCenter::zoneAvailabilityChanged(const std::string&, bool available) {
    if (available) notifyDelayed(kZoneProvider);
}

void AdCenter::campaignReady() {
    mCampaignReady = true;
    ZEV_LOG_INFO("AdCenter: campaign fetched\n");
    notifyDelayed(kCampaignProvider);
}

void AdCenter::campaignError(const std::string& error) {
    mCampaignReady = false;
    ZEV_LOG_INFO("AdCenter: no campaign fetched: %s\n", error.c_str());
}

void AdCenter::campaignFinished(int32_t finishState) {
    mCampaignCompleted = finishState == adnetworks::kCampaignCompleted;
    returnFromVideo();
    onResult(mCampaignCompleted);
}

void AdCenter::videoReceived() {
    mRewardedHasVideo = true;
    notifyDelayed(kRewardedProvider);
}

void AdCenter::videoReceiveFailed(const std::string& error) {
    ZEV_LOG_INFO("AdCenter: no rewarded video received: %s\n", error.c_str());
    mRewardedHasVideo = false;
}

void AdCenter::videoDismissed(int32_t reason) {
    returnFromVideo();
    // Only reason 0 earns the reward.
    onResult(reason == 0);
    // Cleared before the request, so a videoReceived that comes during requestVideo is not
    // overwritten.
    mRewardedHasVideo = false;
    mNetworks.rewarded.requestVideo();
}

void AdCenter::videoStartFailed(const std::string& error) {
    ZEV_LOG_ERROR("AdCenter: rewarded video failed to start: %s\n", error.c_str());
    returnFromVideo();
    onResult(false);
    mRewardedHasVideo = false;
    mNetworks.rewarded.requestVideo();
}

void AdCenter::conversionDataReceived(const adnetworks::AttributionData& data) { mConversionData = data; }

void AdCenter::conversionDataFailed(const std::string& error) {
    ZEV_LOG_ERROR("onConversionDataRequestFailure: %s\n", error.c_str());
    mConversionData.reset();
}

void AdCenter::appOpenAttributionReceived(const adnetworks::AttributionData& data) { mAppOpenData = data; }

void AdCenter::appOpenAttributionFailed(const std::string& error) {
    ZEV_LOG_ERROR("onAppOpenAttributionFailure: %s\n", error.c_str());
    mAppOpenData.reset();
}

void AdCenter::getAttributionData(void** conversionData, uint32_t* conversionSize, void** openData,
                                  uint32_t* openSize) const {
    writeData(mConversionData, conversionData, conversionSize);
    writeData(mAppOpenData, openData, openSize);
}
