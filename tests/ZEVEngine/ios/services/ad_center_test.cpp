/*
 * Drives the ads manager through an AdCenter whose ad networks and attribution tracker are
 * scripted, so a test decides when a video becomes ready and how it ends. A show goes from
 * ads_manager or the centre to a network; its end comes back as engine events, which record()
 * collects in seen(), or through a plain callback. The remaining tests cover the identifiers
 * handed to the networks, the attribution data returned as property lists, and networks that never
 * have a video. The engine modules are process-wide, so SetUp starts them before the centre is
 * built and TearDown takes them down after it is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/ios/services/AdCenter.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/ads_manager.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/media/music/music.h"
#include "frameworks/AdNetworks/scripted_ad_networks.h"
#include "frameworks/AdNetworks/unavailable_ad_networks.h"
#include "tests/support/assertion_capture.h"

namespace {

// One event from the engine. Provider and reward stay 0 except for the end of a video, the one
// event here whose data is read.
struct Seen {
    int event;
    int32_t provider;
    int32_t reward;
    bool operator==(const Seen&) const = default;
};

// The events a test can see in seen(). The same list drives subscribing and unsubscribing, so an
// event added here is also removed again in TearDown.
constexpr unsigned char kRecorded[] = {EVENT_APP_ACTIVATE, EVENT_APP_DEACTIVATE, EVENT_APP_ENTER_BACKGROUND,
                                       EVENT_APP_RESUME_FOREGROUND, EVENT_VIDEO_AD_FINISHED};

// The ads manager over the ad centre and scripted networks, on the engine's update queue.
class AdCenterTest : public support::AssertionTest {
protected:
    void SetUp() override {
        vary::init();
        ASSERT_TRUE(vary::createQueue(app::kAppQueue, app::kAppQueueDesc));
        event::init();
        plist::init();
        seen().clear();
        for (unsigned char number : kRecorded) event::subscribeHandler(number, &record);
        // The settings are filled in before the centre is built and its video side started, so the
        // networks receive these values and not the built-in ones.
        settings::set(settings::siAdZoneAppId, "app1f0");
        settings::set(settings::siAdZoneId, "vz42");
        settings::set(settings::siAdCampaignGameId, "1234567");
        settings::set(settings::siAdRewardedAppId, "98765");
        settings::set(settings::siAdRewardedToken, "secret-token-0042");
        settings::set(settings::siTrackerDeveloperKey, "dev-key-0042");
        settings::set(settings::siStoreAppId, "900000001");
        music::setPaused(false);
        ads_manager::init();
        center = std::make_unique<AdCenter>(adnetworks::Networks{zone, campaign, rewarded}, tracker);
        center->start();
        center->initVideo();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the manager stops before the centre goes, and the handlers are
        // removed while the event module still runs.
        ads_manager::shutdown();
        center.reset();
        for (unsigned char number : kRecorded) event::unsubscribeHandler(number, &record);
        settings::resetAll();
        platform::resetCallbacks();
        plist::shutdown();
        event::shutdown();
        vary::shutdown();
        // Taken last, so an assertion raised during any of the shutdown steps above also fails the
        // test.
        EXPECT_EQ(asserts.take(), Texts{});
    }

    // A function-local static, because record() is a static function and has no fixture to write
    // to. It outlives a test, so SetUp clears it.
    static std::vector<Seen>& seen() {
        static std::vector<Seen> list;
        return list;
    }
    // SetUp does not clear this list; a test that uses it has to do so first.
    static std::vector<std::pair<int32_t, bool>>& listened() {
        static std::vector<std::pair<int32_t, bool>> list;
        return list;
    }
    static void record(unsigned char number, void* data) {
        Seen s{number, 0, 0};
        if (number == EVENT_VIDEO_AD_FINISHED) {
            // The data pointer is valid for this type with this event alone, so the cast stays
            // behind the number check.
            const auto* finished = static_cast<const ads_manager::VideoAdFinished*>(data);
            s.provider = finished->provider;
            s.reward = finished->reward;
            // The music plays again before the game hears of the end.
            EXPECT_FALSE(music::isPaused());
        }
        seen().push_back(s);
    }

public:
    // Public because the case tables below reach these members through an AdCenterTest reference,
    // which a test class derived from it may not do with protected ones. The centre is declared
    // last and so destroyed first, while the networks it refers to still exist.
    adnetworks::ScriptedZoneVideoNetwork zone;
    adnetworks::ScriptedCampaignNetwork campaign;
    adnetworks::ScriptedRewardedVideoNetwork rewarded;
    adnetworks::ScriptedAttributionTracker tracker;
    std::unique_ptr<AdCenter> center;
};

TEST_F(AdCenterTest, UnreadyProviderReportsNoVideoBeforeShowReturnsAndResumesTheMusic) {
    // No update runs between this call and the check, so the event must have been sent from inside
    // showVideo.
    EXPECT_FALSE(ads_manager::showVideo(ads_manager::apUnity, 40));
    EXPECT_EQ(seen(), (std::vector<Seen>{{EVENT_VIDEO_AD_FINISHED, ads_manager::apUnity, ads_manager::kNoVideoReward}}));
    EXPECT_FALSE(music::isPaused());
    // A provider this platform has no network for.
    seen().clear();
    // The failed show is reported under the provider that was asked for, even though no network
    // stands behind it.
    EXPECT_FALSE(ads_manager::showVideo(ads_manager::apAdMob, 40));
    EXPECT_EQ(seen(), (std::vector<Seen>{{EVENT_VIDEO_AD_FINISHED, ads_manager::apAdMob, -1}}));
}

// Every network: the video watched to the end gives the show's reward, closed early 0; the engine sees the
// application leave and come back around it.
TEST_F(AdCenterTest, WatchedVideoGivesTheRewardAndAnEarlyCloseGivesNothing) {
    struct Case {
        const char* name;
        int32_t provider;
        // Makes the network offer a video; end then closes the running show, either watched to the
        // end or early.
        std::function<void(AdCenterTest&)> ready;
        std::function<void(AdCenterTest&, bool)> end;
    };
    const Case cases[] = {
        {"rewarded network", ads_manager::apFyber, [](AdCenterTest& t) { t.rewarded.receiveVideo(); },
         [](AdCenterTest& t, bool watched) { t.rewarded.dismiss(watched ? 0 : 1); }},
        {"campaign network", ads_manager::apUnity, [](AdCenterTest& t) { t.campaign.becomeReady(); },
         [](AdCenterTest& t, bool watched) { t.campaign.finish(watched ? adnetworks::kCampaignCompleted : 1); }},
        {"zone network", ads_manager::apAdColony, [](AdCenterTest& t) { t.zone.setAvailable(true); },
         [](AdCenterTest& t, bool watched) {
             if (watched) {
                 // The network's own amount, 7, is not what the game gets: the expected reward is
                 // the 25 given to showVideo.
                 t.zone.reward(true, 7);
             } else {
                 t.zone.finishAttempt(false);
             }
         }},
    };
    for (const Case& c : cases) {
        // Six rounds on one centre, so each show must also leave it ready for the next. The video
        // has to be offered anew every time, since showing uses it up.
        for (bool watched : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (watched ? " watched" : " closed early"));
            seen().clear();
            c.ready(*this);
            ASSERT_TRUE(ads_manager::requestVideo(c.provider));
            EXPECT_TRUE(ads_manager::getProviderState(c.provider));
            ASSERT_TRUE(ads_manager::showVideo(c.provider, 25));
            EXPECT_FALSE(ads_manager::getProviderState(c.provider));
            EXPECT_TRUE(music::isPaused());
            // While the video runs only the leaving half has been sent. The other half and the
            // result follow when it ends.
            EXPECT_EQ(seen(), (std::vector<Seen>{{EVENT_APP_DEACTIVATE, 0, 0}, {EVENT_APP_ENTER_BACKGROUND, 0, 0}}));
            c.end(*this, watched);
            // The order matters: the application is active again before the game hears of the
            // result, so a handler of that event can rely on it.
            const std::vector<Seen> expected = {{EVENT_APP_DEACTIVATE, 0, 0},
                                                {EVENT_APP_ENTER_BACKGROUND, 0, 0},
                                                {EVENT_APP_RESUME_FOREGROUND, 0, 0},
                                                {EVENT_APP_ACTIVATE, 0, 0},
                                                {EVENT_VIDEO_AD_FINISHED, c.provider, watched ? 25 : 0}};
            EXPECT_EQ(seen(), expected);
            EXPECT_FALSE(music::isPaused());
            EXPECT_TRUE(app::isActive());
        }
    }
}

// Static for the same reason as seen(): the callback handed to showAd captures nothing. It holds
// provider and reward in the order reported.
std::vector<std::pair<int32_t, int32_t>>& shows() {
    static std::vector<std::pair<int32_t, int32_t>> list;
    return list;
}

// Networks are tried in the order asked; the result names the network last tried.
TEST_F(AdCenterTest, ServicesAreTriedInOrderAndTheResultNamesTheLastOneTried) {
    shows().clear();
    const int32_t order[] = {ads_manager::apFyber, ads_manager::apUnity, ads_manager::apAdColony};
    auto onShown = [](int32_t provider, int32_t reward) { shows().emplace_back(provider, reward); };
    // No network is ready, so all three are tried and the failure carries the last one,
    // apAdColony, with -1.
    EXPECT_FALSE(center->showAd(30, order, 3, onShown));
    campaign.becomeReady();
    // Only the second network has a video now: the first is passed over and the third is not
    // reached, so the result names apUnity with the full 30.
    ASSERT_TRUE(center->showAd(30, order, 3, onShown));
    EXPECT_TRUE(campaign.isShowing());
    // A show refused because another is running does not call back. The expected list therefore
    // has two entries for three calls.
    EXPECT_FALSE(center->showAd(30, order, 3, onShown)) << "one show at a time";
    campaign.finish(adnetworks::kCampaignCompleted);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{ads_manager::apAdColony, -1}, {ads_manager::apUnity, 30}};
    EXPECT_EQ(shows(), expected);
}

TEST_F(AdCenterTest, ProvidersAreFoundByTheirExactNames) {
    EXPECT_EQ(ads_manager::getProviderByName("Unity"), ads_manager::apUnity);
    // Case counts. A name that is unknown, empty or null gives numProviders, one past the last
    // valid provider, so a caller must compare before using the result as one.
    EXPECT_EQ(ads_manager::getProviderByName("unity"), ads_manager::numProviders);
    EXPECT_EQ(ads_manager::getProviderByName("ZEV"), ads_manager::apZEV);
    EXPECT_EQ(ads_manager::getProviderByName("AdMob"), ads_manager::apAdMob);
    EXPECT_EQ(ads_manager::getProviderByName(""), ads_manager::numProviders);
    EXPECT_EQ(ads_manager::getProviderByName(nullptr), ads_manager::numProviders);
}

// A prepare that found nothing keeps its callback: each network's later video is reported with its own code.
TEST_F(AdCenterTest, DelayedPrepareReportsLaterVideosWithTheirOwnCodes) {
    listened().clear();
    ads_manager::setStateListener([](int32_t provider, bool available) { listened().emplace_back(provider, available); });
    // The request is accepted although no network has a video yet, and it is what keeps the
    // callback waiting for the three below.
    ASSERT_TRUE(ads_manager::requestVideo(ads_manager::apAdMob));
    EXPECT_TRUE(listened().empty()) << "the answer for no provider (-1) is ignored";
    zone.setAvailable(true);
    campaign.becomeReady();
    rewarded.receiveVideo();
    // The entries follow the order in which the videos became available, not the order of the
    // provider codes.
    const std::vector<std::pair<int32_t, bool>> expected = {
        {ads_manager::apAdColony, true}, {ads_manager::apUnity, true}, {ads_manager::apFyber, true}};
    EXPECT_EQ(listened(), expected);
    EXPECT_TRUE(ads_manager::getProviderState(ads_manager::apUnity));
    EXPECT_FALSE(ads_manager::getProviderState(ads_manager::apAdMob));
}

TEST_F(AdCenterTest, FirstRewardedVideoIsAskedForAfterThreeSecondsOfUpdates) {
    // Frames of 0.04 s: 2.96 s, then 3.04 s.
    for (int i = 0; i < 74; ++i) vary::update(0.04f);
    EXPECT_EQ(rewarded.videoRequests(), 0);
    for (int i = 0; i < 2; ++i) vary::update(0.04f);
    EXPECT_EQ(rewarded.videoRequests(), 1);
    // Four more seconds bring no second request: the delay runs out once and does not repeat.
    for (int i = 0; i < 100; ++i) vary::update(0.04f);
    EXPECT_EQ(rewarded.videoRequests(), 1);
}

TEST_F(AdCenterTest, IdentifiersComeFromTheSettingsAndAreNotLogged) {
    // The capture starts before the centre is rebuilt, so it covers destruction, construction and
    // the handing over of the identifiers. The centre from SetUp did all that before the capture
    // began.
    logCapture.start();
    // Released first, because the assignment below would build the new centre while the old one
    // still existed.
    center.reset();
    center = std::make_unique<AdCenter>(adnetworks::Networks{zone, campaign, rewarded}, tracker);
    center->initVideo();
    const std::string log = logCapture.take();
    EXPECT_EQ(zone.appId(), "app1f0");
    EXPECT_EQ(zone.zones(), std::vector<std::string>{"vz42"});
    EXPECT_EQ(campaign.gameId(), "1234567");
    EXPECT_EQ(rewarded.appId(), "98765");
    EXPECT_EQ(rewarded.securityToken(), "secret-token-0042");
    EXPECT_EQ(tracker.developerKey(), "dev-key-0042");
    EXPECT_EQ(tracker.appId(), "900000001");
    for (const char* secret : {"secret-token-0042", "dev-key-0042", "1234567", "app1f0"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(AdCenterTest, WithoutSettingsTheGamesOwnIdentifiersArePassedOnAndNotLogged) {
    // Has to come before the rebuild: with the settings empty, the centre falls back to the
    // identifiers it carries itself.
    settings::resetAll();
    logCapture.start();
    center.reset();
    center = std::make_unique<AdCenter>(adnetworks::Networks{zone, campaign, rewarded}, tracker);
    center->initVideo();
    const std::string log = logCapture.take();
    EXPECT_EQ(tracker.developerKey(), "Qm2LnRo2AvUw0AaOx5KuEo");
    EXPECT_EQ(tracker.appId(), "512340129");
    EXPECT_EQ(zone.appId(), "app3ed4a2b9c6be99558b");
    EXPECT_EQ(zone.zones(), std::vector<std::string>{"vze56f1223e036865695"});
    EXPECT_EQ(campaign.gameId(), "5037913");
    EXPECT_EQ(rewarded.appId(), "40863");
    EXPECT_EQ(rewarded.securityToken(), "9e1d5b0c7a3f8e2d4c6b1a09f8e7d3c5");
    // Two of the texts leave out the short prefix of their identifier, so they are found in the
    // log with or without it.
    for (const char* secret : {"Qm2LnRo2AvUw0AaOx5KuEo", "512340129", "3ed4a2b9c6be99558b", "e56f1223e036865695",
                               "5037913", "40863", "9e1d5b0c7a3f8e2d4c6b1a09f8e7d3c5"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

std::string textOf(const plist::Element* root, const char* key) {
    return plist::Elem(const_cast<plist::Element*>(root)).getElem(key).getString("<none>");
}

TEST_F(AdCenterTest, AttributionResultsAreHandedOverAsPropertyLists) {
    tracker.setDeviceId("TRK-0001");
    center->onResume();
    EXPECT_EQ(tracker.launches(), 1);
    platform::DeviceText id;
    ASSERT_TRUE(platform::getInstallTrackerId(id));
    EXPECT_STREQ(id.c_str(), "TRK-0001");

    void* conversion = nullptr;
    void* open = nullptr;
    // The sizes start at 1, so a 0 afterwards shows that the call wrote it.
    uint32_t conversionSize = 1;
    uint32_t openSize = 1;
    center->getAttributionData(&conversion, &conversionSize, &open, &openSize);
    EXPECT_EQ(conversion, nullptr);
    EXPECT_EQ(conversionSize, 0u);
    EXPECT_EQ(open, nullptr);

    // The characters <, & and > have a meaning in XML. The value must come back unchanged below,
    // which needs escaping on the way out.
    tracker.reportConversion({{"af_status", "Non-organic"}, {"media_source", "partner <&> one"}});
    tracker.reportAppOpen({{"link", "zev://offer/7"}});
    center->getAttributionData(&conversion, &conversionSize, &open, &openSize);
    ASSERT_NE(conversion, nullptr);
    ASSERT_NE(open, nullptr);
    // Built with the size, since nothing here promises a zero after the last byte.
    const std::string conversionText(static_cast<const char*>(conversion), conversionSize);
    EXPECT_EQ(conversionText.rfind("<?xml", 0), 0u) << conversionText;
    plist::Element* conversionRoot = plist::loadFromMemory(conversion, conversionSize, nullptr);
    plist::Element* openRoot = plist::loadFromMemory(open, openSize, nullptr);
    ASSERT_NE(conversionRoot, nullptr);
    ASSERT_NE(openRoot, nullptr);
    EXPECT_EQ(textOf(conversionRoot, "af_status"), "Non-organic");
    EXPECT_EQ(textOf(conversionRoot, "media_source"), "partner <&> one");
    EXPECT_EQ(textOf(openRoot, "link"), "zev://offer/7");
    plist::releaseElement(conversionRoot);
    plist::releaseElement(openRoot);
    // The blocks from getAttributionData belong to the caller, who releases them with zev_free.
    // The parsed trees are separate and go through releaseElement.
    zev_free(conversion);
    zev_free(open);

    tracker.failConversion("timeout");
    // Both pointers still hold the released addresses here, so the null below proves that the call
    // overwrote the first. A failed conversion withdraws the earlier result, while the app-open
    // data is delivered again in a new block: reading does not use it up.
    center->getAttributionData(&conversion, &conversionSize, &open, &openSize);
    EXPECT_EQ(conversion, nullptr);
    EXPECT_EQ(conversionSize, 0u);
    ASSERT_NE(open, nullptr);
    zev_free(open);
}

TEST_F(AdCenterTest, ProductionNetworksNeverHaveAVideoOrTrackerData) {
    adnetworks::UnavailableZoneVideoNetwork noZone;
    adnetworks::UnavailableCampaignNetwork noCampaign;
    adnetworks::UnavailableRewardedVideoNetwork noRewarded;
    adnetworks::UnavailableAttributionTracker noTracker;
    center.reset();
    center = std::make_unique<AdCenter>(adnetworks::Networks{noZone, noCampaign, noRewarded}, noTracker);
    center->start();
    center->initVideo();
    // Covers every provider code, with or without a network behind it; each show has to fail with
    // a single event and no application events around it.
    for (int32_t provider = 0; provider < ads_manager::numProviders; ++provider) {
        SCOPED_TRACE(provider);
        seen().clear();
        ads_manager::requestVideo(provider);
        EXPECT_FALSE(ads_manager::getProviderState(provider));
        EXPECT_FALSE(ads_manager::showVideo(provider, 5));
        EXPECT_EQ(seen(), (std::vector<Seen>{{EVENT_VIDEO_AD_FINISHED, provider, -1}}));
    }
    platform::DeviceText id;
    // The call succeeds even without a tracker id, so a caller has to check for empty text as
    // well.
    EXPECT_TRUE(platform::getInstallTrackerId(id));
    EXPECT_TRUE(id.empty());
    // The networks above are locals of this test, but the centre is a fixture member and would
    // outlive them until TearDown.
    center.reset();
}

}  // namespace
