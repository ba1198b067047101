/*
 * Picks an ad network for a video, starts it and pays the reward when it finishes. A show function
 * goes through showFor to showVideoAd, where chooseProvider selects the network; the kind and
 * target then wait in file-level state until EVENT_VIDEO_AD_FINISHED brings the result to reward.
 * One request is remembered at a time, so a second successful start replaces the first. init has
 * to run first, since it subscribes the handler through which these events arrive.
 */
#include "sources/ads/video_ads.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/ads_manager.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/game_events.h"

namespace {

namespace config_reader = gameAPI::config_reader;

// vkNone stands last in the enum, so its value, 5, is the number of real kinds and sizes the
// tables below; a new kind must go before it.
constexpr int32_t kNumKinds = video_ads::vkNone;
constexpr size_t kMaxEntries = 5;
constexpr size_t kMaxEntryText = 31;
constexpr int32_t kStartWatchVideo = 84;
constexpr int32_t kFinishWatchVideo = 85;
// The networks kept prepared, in the order they are asked.
constexpr int32_t kPreparedProviders[] = {ads_manager::apUnity, ads_manager::apFyber, ads_manager::apAdColony,
                                          ads_manager::apAdMob};
// Indexed by VideoAdKind, so the order must follow the enum. The same words name the configuration
// lists and the kind a script passes to hasVideoAd.
const char* const kKindKeys[kNumKinds] = {"buildings", "units", "techs", "fortune", "fortune_force"};
const unsigned char kEvents[] = {EVENT_APP_ACTIVATE, EVENT_GAME_SCRIPT_INTERFACE_READY, EVENT_VIDEO_AD_FINISHED,
                                 EVENT_STAR_BASE_READY};

struct WeightedProvider {
    int32_t provider;
    int32_t weight;
};

int32_t gRequestedKind = video_ads::vkNone;
uint32_t gTarget = 0;
bool gShowing = false;
// One position per kind, moved on by each started video and wrapped in chooseProvider. init does
// not reset it, so the rotation carries on after a new init.
int32_t gRotation[kNumKinds] = {};
bool gPlatformStarted = false;

gameAPI::StarBase* ownBase() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getMode() == gameAPI::modeOwn ? base : nullptr;
}

GameAPIEventHandler* listener() {
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base ? base->getListener() : nullptr;
}

bool isReady(int32_t provider) { return ads_manager::getProviderState(provider); }

// The configured networks of the kind (at most five held); the sum counts every valid entry.
std::vector<WeightedProvider> configuredProviders(int32_t kind, int32_t& sum) {
    std::vector<WeightedProvider> pairs;
    sum = 0;
    const plist::Elem types =
        plist::Elem(config_reader::document(ctConfig)).getElemByPath("ad.video.ios_ipad.types");
    const plist::Elem entries = types.getElem(kKindKeys[kind]);
    for (int32_t i = 0; i < entries.getNumElems(); ++i) {
        const char* raw = entries.getElemByIndex(i).getString("");
        const std::string text(raw, strnlen(raw, kMaxEntryText));
        const size_t colon = text.find(':');
        // An entry reads "name:weight". "A:" is skipped too: its colon is at 1, and 1 + 1 reaches
        // the size, 2.
        if (text.empty() || colon == std::string::npos || colon + 1 >= text.size()) continue;
        const int32_t provider = ads_manager::getProviderByName(text.substr(0, colon).c_str());
        if (provider < 0 || provider >= ads_manager::numProviders) continue;
        // atoi gives 0 for text that is not a number. An entry of weight 0 never wins a turn, yet
        // its network can still be taken as the fallback.
        const int32_t weight = std::atoi(text.c_str() + colon + 1);
        if (pairs.size() < kMaxEntries)
            pairs.push_back({provider, weight});
        else
            __zev_assert(__FILE__, __LINE__, "canAdd()");
        sum += weight;
    }
    return pairs;
}

// Kind and target are stored only after a successful start, so a refused request leaves those of
// an earlier video in place.
bool showFor(int32_t kind, uint32_t target) {
    if (!video_ads::showVideoAd(kind)) return false;
    gRequestedKind = kind;
    gTarget = target;
    return true;
}

// Result 0 pays nothing, and only the lucky wheel is told of it. Otherwise the remembered kind
// decides: speed-ups go to the base with the stored target UID, the wheel kinds pass the result to
// the scripts, and vkNone does nothing.
void reward(gameAPI::StarBase& base, int32_t service, int32_t result) {
    const bool wheel = gRequestedKind == video_ads::vkFortune || gRequestedKind == video_ads::vkFortuneForce;
    if (result == 0) {
        if (wheel && listener()) listener()->onVideoForLuckyWheelCallback(0);
        return;
    }
    switch (gRequestedKind) {
        case video_ads::vkTechs:
            base.speedUpTechProductionForVideoAd(service, static_cast<int32_t>(gTarget));
            break;
        case video_ads::vkUnits:
            base.speedUpUnitProductionForVideoAd(service, static_cast<int32_t>(gTarget));
            break;
        case video_ads::vkBuildings:
            if (base.speedUpUpgradeForVideoAd(service, static_cast<int32_t>(gTarget)))
                gameAPI::protocol::flushActions(false);
            break;
        default:
            if (wheel && listener()) listener()->onVideoForLuckyWheelCallback(result);
            break;
    }
}

// The finish action is queued even when no reward follows: without finish data, with provider -1,
// a negative reward or no own base. The kind is cleared only after reward has read it, and then a
// repeated finish event pays nothing.
void onVideoFinished(const ads_manager::VideoAdFinished* finished) {
    gameAPI::protocol::addStarBaseAction(kFinishWatchVideo, nullptr, 0);
    gameAPI::StarBase* base = ownBase();
    if (finished && finished->provider != -1 && base && finished->reward >= 0)
        reward(*base, finished->provider, finished->reward);
    gShowing = false;
    gRequestedKind = video_ads::vkNone;
    video_ads::requestVideos();
}

}  // namespace

namespace video_ads {

void init() {
    gRequestedKind = vkNone;
    gTarget = 0;
    gShowing = false;
    for (unsigned char event : kEvents) event::subscribeHandler(event, &onEvent);
    ads_manager::setStateListener(&onProviderStateChanged);
}

void shutdown() {
    for (unsigned char event : kEvents) event::unsubscribeHandler(event, &onEvent);
}

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_APP_ACTIVATE:
            // Only the flag is cleared; the remembered kind and target stay, so a finish event
            // that comes after activation can still be rewarded.
            gShowing = false;
            break;
        case EVENT_GAME_SCRIPT_INTERFACE_READY:
            requestVideos();
            break;
        case EVENT_STAR_BASE_READY:
            // init leaves this flag alone, so platform::initVideoAds runs once per process,
            // however many times a base becomes ready.
            if (!gPlatformStarted) {
                gPlatformStarted = true;
                platform::initVideoAds();
            }
            break;
        case EVENT_VIDEO_AD_FINISHED:
            onVideoFinished(static_cast<const ads_manager::VideoAdFinished*>(data));
            break;
        default:
            break;
    }
}

void onProviderStateChanged(int32_t provider, bool available) {
    if (GameAPIEventHandler* handler = listener()) handler->onVideoAdAvailabilityChange(provider, available);
}

bool isVideoAdShowing() { return gShowing; }

int32_t getVideoAdSpeedUpTimeSeconds() {
    return config_reader::getInt(config_reader::document(ctAd), "videoAdSpeedUpTimeSeconds", 900);
}

// Walks the entries, taking each weight off the position until it turns negative. With A:2 and B:1
// the sum is 3: positions 0 and 1 give A, position 2 gives B (2 - 2 = 0, then 0 - 1 = -1), and 3
// wraps to 0.
int32_t chooseProvider(int32_t kind) {
    if (kind < 0 || kind >= kNumKinds) return kNoProvider;
    int32_t sum = 0;
    const std::vector<WeightedProvider> pairs = configuredProviders(kind, sum);
    if (sum <= 0 || pairs.empty()) return kNoProvider;
    int32_t position = gRotation[kind];
    if (position >= sum) gRotation[kind] = position = position % sum;
    for (const WeightedProvider& pair : pairs) {
        position -= pair.weight;
        if (position >= 0) continue;
        if (isReady(pair.provider)) return pair.provider;
        break;
    }
    // The network whose turn it is was not ready, so configuration order decides among the rest,
    // weights ignored.
    for (const WeightedProvider& pair : pairs)
        if (isReady(pair.provider)) return pair.provider;
    return kNoProvider;
}

bool showVideoAd(int32_t kind) {
    const int32_t provider = chooseProvider(kind);
    if (provider == kNoProvider) return false;
    gameAPI::protocol::addStarBaseAction(kStartWatchVideo, nullptr, 0);
    gameAPI::protocol::flushActions(false);
    gShowing = true;
    ads_manager::showVideo(provider, 1);
    // Moves on only when a video was started; asking through hasVideoAd does not use up a turn.
    ++gRotation[kind];
    return true;
}

void requestVideos() {
    gameAPI::StarBase* base = ownBase();
    if (!base || base->getTutorial().isVideoAdsDisabled()) return;
    for (int32_t provider : kPreparedProviders)
        if (!isReady(provider)) ads_manager::requestVideo(provider);
}

// A null or unknown key matches no kind and ends in the assert with false.
bool hasVideoAd(const char* kindKey) {
    for (int32_t kind = 0; kind < kNumKinds; ++kind)
        if (kindKey && std::strcmp(kindKey, kKindKeys[kind]) == 0) return chooseProvider(kind) != kNoProvider;
    __zev_assert(__FILE__, __LINE__, "false");
    return false;
}

int32_t videoAdState() {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base && base->isVideoAdNeedBanner() ? vasNeedBanner : vasOk;
}

bool showForBuildingUpgradeSpeedUp(uint32_t buildingUID) { return showFor(vkBuildings, buildingUID); }
bool showForUnitsProductionSpeedUp(uint32_t starPortUID) { return showFor(vkUnits, starPortUID); }
bool showForTechsProductionSpeedUp(uint32_t facilityUID) { return showFor(vkTechs, facilityUID); }
bool showForLuckyWheel() { return showFor(vkFortune, 0); }
bool showForLuckyWheelForce() { return showFor(vkFortuneForce, 0); }

bool isVideoAdForCrystalsAvailable() {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    const plist::Elem game = plist::Elem(config_reader::document(ctConfig)).getElem("game");
    return base && base->getRank() >= config_reader::getInt(game, "video_ad_for_crystals_rank", 10);
}

// Without a loaded base the answer is false; the rank limit is read from the ctAd document, with 5
// as the fallback.
bool isVideoAdForSpeedupAvailable() {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    return base && base->getRank() >= config_reader::getInt(config_reader::document(ctAd), "videoAdSpeedupMinrank", 5);
}

}  // namespace video_ads
