/*
 * Plays the outside world for the ad code under test. Calls made through the network interfaces
 * store configuration, flags and counters; the scripting calls then change that state and call the
 * stored delegate on the same thread before returning. The delegate arrives through configure,
 * initialize, setDelegate or setup, and until then a scripting call changes state silently.
 */
#include "frameworks/AdNetworks/scripted_ad_networks.h"

namespace adnetworks {

// The flag changes before the delegate is called, so a delegate that asks isRewardVideoAvailable
// inside the callback gets the new answer. With zones {"a", "b"} the callback names "a".
void ScriptedZoneVideoNetwork::setAvailable(bool available) {
    mAvailable = available;
    if (mDelegate && !mZones.empty()) mDelegate->zoneAvailabilityChanged(mZones[0], available);
}

void ScriptedZoneVideoNetwork::finishAttempt(bool shown) {
    mPlaying = false;
    if (mDelegate && !mZones.empty()) mDelegate->zoneAttemptFinished(mZones[0], shown);
}

// Ends the playing state just as finishAttempt does, and reports the amount in the fixed currency
// "credits".
void ScriptedZoneVideoNetwork::reward(bool success, int32_t amount) {
    mPlaying = false;
    if (mDelegate && !mZones.empty()) mDelegate->zoneReward(mZones[0], success, "credits", amount);
}

void ScriptedZoneVideoNetwork::configure(const std::string& appId, const std::vector<std::string>& zones,
                                         ZoneVideoDelegate* delegate) {
    mAppId = appId;
    mZones = zones;
    mDelegate = delegate;
}

bool ScriptedZoneVideoNetwork::isRewardVideoAvailable(const std::string& zone) const {
    // Matches the first configured zone alone: with {"a", "b"}, asking for "b" gives false even
    // while a video is available.
    return mAvailable && !mZones.empty() && zone == mZones[0];
}

void ScriptedZoneVideoNetwork::playVideo(const std::string& zone) {
    // Playing doesn't use up the availability; that lasts until setAvailable(false).
    if (isRewardVideoAvailable(zone)) mPlaying = true;
}

void ScriptedCampaignNetwork::becomeReady() {
    mReady = true;
    if (mDelegate) mDelegate->campaignReady();
}

void ScriptedCampaignNetwork::fail(const std::string& error) {
    mReady = false;
    if (mDelegate) mDelegate->campaignError(error);
}

void ScriptedCampaignNetwork::finish(int32_t finishState) {
    mShowing = false;
    if (mDelegate) mDelegate->campaignFinished(finishState);
}

void ScriptedCampaignNetwork::initialize(const std::string& gameId, CampaignDelegate* delegate, bool) {
    mGameId = gameId;
    mDelegate = delegate;
}

void ScriptedCampaignNetwork::show() {
    if (!mReady) return;
    // Showing consumes the campaign, so a second show does nothing until becomeReady is called
    // again.
    mReady = false;
    mShowing = true;
}

// Delivers the callback whether or not requestVideo was called; the request counter is left for
// the test to compare.
void ScriptedRewardedVideoNetwork::receiveVideo() {
    if (mDelegate) mDelegate->videoReceived();
}

void ScriptedRewardedVideoNetwork::dismiss(int32_t reason) {
    mPresenting = false;
    if (mDelegate) mDelegate->videoDismissed(reason);
}

void ScriptedRewardedVideoNetwork::failStart(const std::string& error) {
    mPresenting = false;
    if (mDelegate) mDelegate->videoStartFailed(error);
}

void ScriptedRewardedVideoNetwork::start(const std::string& appId, const std::string& securityToken) {
    mAppId = appId;
    mToken = securityToken;
}

void ScriptedAttributionTracker::reportConversion(const AttributionData& data) {
    if (mDelegate) mDelegate->conversionDataReceived(data);
}

void ScriptedAttributionTracker::failConversion(const std::string& error) {
    if (mDelegate) mDelegate->conversionDataFailed(error);
}

void ScriptedAttributionTracker::reportAppOpen(const AttributionData& data) {
    if (mDelegate) mDelegate->appOpenAttributionReceived(data);
}

void ScriptedAttributionTracker::setup(const std::string& developerKey, const std::string& appId,
                                       AttributionTrackerDelegate* delegate) {
    mDeveloperKey = developerKey;
    mAppId = appId;
    mDelegate = delegate;
}

}  // namespace adnetworks
