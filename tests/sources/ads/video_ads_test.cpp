// Rewarded videos over the ads manager with a recording platform: the weighted rotation and its fallback, the start
// and finish actions, and the rewards of a watched video for the own base with a real script handler.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/ads_manager.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/ads/video_ads.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/profile/session_rig.h"

namespace {

using Strings = std::vector<std::string>;
namespace builder = session_test::builder;

constexpr uint32_t kUpgradingUID = 1;
// The show callback captures nothing, so it records here. SetUp and each rotation case clear the
// list, since it outlives a single test.
std::vector<int32_t> gShown;

class VideoAdsTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gShown.clear();
        platform::setShowVideoAdCallback([](int32_t, const int32_t* ids, int32_t count, platform::VideoAdCallback) {
            // The first id is the network the manager put forward first, and it is enough to
            // follow the rotation. Returning true reports the video as accepted.
            if (count > 0) gShown.push_back(ids[0]);
            return true;
        });
        ads_manager::init();
        video_ads::init();
    }
    // Teardown starts with the video ads, which sit on top of the manager. The session stops
    // before the handler goes, because the base holds a listener made from that handler.
    void TearDown() override {
        video_ads::shutdown();
        ads_manager::shutdown();
        gameAPI::session::stop();
        handler.reset();
        SessionRig::TearDown();
    }

    // The own base with its headquarters upgrading, listened to by the scripts.
    gameAPI::StarBase* enterBase() {
        gameAPI::session::start();
        events.listen({EVENT_STAR_BASE_READY});
        builder::ProfileData answer = builder::sampleOwnBase();
        builder::addUpgrade(builder::findBuild(answer, kUpgradingUID), 0, 3600, 0);
        gameAPI::StarBase* base = enterOwnBase(answer);
        handler.emplace();
        // The base is null when entering failed. The tests assert on the returned pointer, so the
        // failure shows up there and not as a crash here.
        if (base) base->setListener(handler->makeListener());
        return base;
    }
    // The names of the user actions the server received, oldest first.
    Strings sentActions() {
        // Queued requests have to be sent first, otherwise the newest actions would be missing
        // from the list.
        pumpUntil([] { return gameAPI::profile::getGameAPIQueue()->count == 0; });
        Strings names;
        for (const auto& request : requestsTo(session_test::kOwnerActions))
            for (const auto& action : actionsOf(request)) names.push_back(action.name());
        return names;
    }

    // The kinds' provider lists under "ad.video.ios_ipad.types" of the configuration.
    static void configure(const char* kindKey, const Strings& entries) {
        plist::Elem root(config::get(ctConfig));
        plist::Elem types = root.getElemByPath("ad.video.ios_ipad.types");
        if (!types) types = root.addDict("ad").addDict("video").addDict("ios_ipad").addDict("types");
        // The old list is removed so that entries from an earlier call do not add to the weights.
        // The order of the new entries matters, because the rotation follows it.
        types.removeElem(kindKey);
        plist::Elem list = types.addArray(kindKey);
        for (const std::string& entry : entries) list.addString(nullptr, entry.c_str());
    }
    // Exactly these networks have a video prepared.
    static void onlyReady(const std::vector<int32_t>& providers) {
        // Each provider is reported one way or the other, so readiness left over from an earlier
        // step is withdrawn as well.
        for (int32_t provider = 0; provider < ads_manager::numProviders; ++provider)
            ads_manager::onVideoPrepared(provider, std::find(providers.begin(), providers.end(), provider) !=
                                                       providers.end());
    }

    // This stays empty until enterBase(), so tests may use it only after entering the base.
    std::optional<star_base_test::ScriptHandler> handler;
};

constexpr int32_t U = ads_manager::apUnity, F = ads_manager::apFyber, C = ads_manager::apAdColony,
                  M = ads_manager::apAdMob, V = ads_manager::apVungle;

TEST_F(VideoAdsTest, WeightedRotationFallsBackToTheFirstReadyNetwork) {
    // Weights 2 and 1 give two Unity videos, then one Fyber, and then the cycle repeats. For
    // "techs" Unity is not ready, so its turns go to Fyber. None of the "fortune" entries has both
    // a known name and a positive number as weight, so that kind has nothing to show.
    const struct {
        const char* kind;
        int32_t kindIndex;
        Strings entries;
        std::vector<int32_t> readyOnes;
        std::vector<int32_t> expected;
    } cases[] = {
        {"buildings", video_ads::vkBuildings, {"Unity:2", "Fyber:1"}, {U, F}, {U, U, F, U, U, F}},
        // Only five are held; the sixth weight counts, so its position takes the first ready network.
        {"units", video_ads::vkUnits, {"Unity:1", "Fyber:1", "AdColony:1", "AdMob:1", "Vungle:1", "Flurry:1"},
         {U, F, C, M, V}, {U, F, C, M, V, U, U}},
        {"techs", video_ads::vkTechs, {"Unity:1", "Fyber:1"}, {F}, {F, F, F}},
        {"fortune", video_ads::vkFortune, {"", "Unity", "Unity:", "Nobody:3", "Fyber:x", "Unity:0"}, {U, F}, {}},
    };
    for (const auto& c : cases) {
        configure(c.kind, c.entries);
        gShown.clear();
        // The extra round makes sure that a kind expected to show nothing is tried at least once.
        // Whatever it adds to a non-empty case is cut off before the comparison.
        for (size_t i = 0; i < c.expected.size() + 1; ++i) {
            onlyReady(c.readyOnes);
            if (!video_ads::showVideoAd(c.kindIndex)) break;
        }
        // Asserts raised during the rotation are discarded here, so that the check after the loop
        // sees the one from the unknown kind.
        asserts.take();
        const std::vector<int32_t> shown(gShown.begin(), gShown.begin() + std::min(gShown.size(), c.expected.size()));
        EXPECT_EQ(shown, c.expected) << c.kind;
        onlyReady(c.readyOnes);
        EXPECT_EQ(video_ads::hasVideoAd(c.kind), !c.expected.empty()) << c.kind;
    }
    EXPECT_FALSE(video_ads::hasVideoAd("bogus"));
    EXPECT_EQ(asserts.take(), Strings{"false"});
}

TEST_F(VideoAdsTest, AWatchedVideoRewardsItsPurposeAndAnUnrewardedOneOnlyTheWheel) {
    ASSERT_NE(enterBase(), nullptr);
    lua_State* L = luaZev::getLuaState();
    // The script function stands in for the GUI and appends to the same heard table that
    // handler->take() returns, so its calls are compared together with the listener's.
    ASSERT_EQ(luaL_dostring(L, "GUICallbackCenter = {onSpeedUpUpgradeForVideoAd = function(s)"
                               " heard[#heard + 1] = 'speedUp ' .. s end}"),
              0);
    configure("buildings", {"Unity:1"});
    configure("fortune", {"Unity:1"});

    // The wheel hears of a finished video even when the reward is 0, and stays silent at -1. The
    // building is sped up only for the positive reward.
    const struct {
        bool wheel;
        int32_t reward;
        Strings heard;
    } cases[] = {
        {true, 0, {"onVideoForLuckyWheelCallback 0"}},
        {true, 3, {"onVideoForLuckyWheelCallback 3"}},
        {true, -1, {}},
        {false, 0, {}},
        {false, 1, {"speedUp 900"}},
    };
    for (const auto& c : cases) {
        onlyReady({U});
        handler->take();
        ASSERT_TRUE(c.wheel ? video_ads::showForLuckyWheel() : video_ads::showForBuildingUpgradeSpeedUp(kUpgradingUID));
        EXPECT_TRUE(video_ads::isVideoAdShowing());
        // This plays the platform's part and ends the video. The showing flag has to hold from the
        // show call up to here, hence the checks on both sides.
        ads_manager::onVideoShown(U, c.reward);
        EXPECT_FALSE(video_ads::isVideoAdShowing());
        EXPECT_EQ(handler->take(), c.heard) << c.wheel << " " << c.reward;
    }
    // Actions collect on the client until flushed. Five videos give five starts and five finishes
    // whatever their reward, but a single forced upgrade, from the last case.
    gameAPI::protocol::flushActions(false);
    const Strings sent = sentActions();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "start_watch_video"), 5);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "finish_watch_video"), 5);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "building_upgrade_force"), 1);
}

TEST_F(VideoAdsTest, AResultWithoutServiceOrOwnBaseOnlyQueuesTheFinish) {
    EXPECT_EQ(video_ads::videoAdState(), video_ads::vasOk) << "no base";
    ASSERT_NE(enterBase(), nullptr);
    configure("fortune", {"Unity:1"});
    onlyReady({U});
    ASSERT_TRUE(video_ads::showForLuckyWheel());
    handler->take();
    // The event is fired directly, bypassing the manager, with -1 in place of a network. The 5
    // would reach the wheel's callback if the result were accepted, so silence shows that it was
    // not, while the finish action is still sent.
    ads_manager::VideoAdFinished finished{-1, 5};
    event::fire(EVENT_VIDEO_AD_FINISHED, &finished);
    EXPECT_TRUE(handler->take().empty());
    gameAPI::protocol::flushActions(false);
    EXPECT_EQ(sentActions(), (Strings{"start_watch_video", "finish_watch_video"}));
}

TEST_F(VideoAdsTest, VideosArePreparedForTheOwnBaseUnlessTheTutorialSwitchedThemOff) {
    // The callback captures nothing, so the list has to be static, and it is cleared because it
    // would survive a repeated run of the test.
    static std::vector<int32_t> asked;
    asked.clear();
    platform::setPrepareVideoAdCallback([](const int32_t* ids, int32_t count, platform::VideoAdCallback) {
        asked.insert(asked.end(), ids, ids + count);
        return true;
    });
    video_ads::requestVideos();
    EXPECT_TRUE(asked.empty()) << "no base";
    gameAPI::StarBase* base = enterBase();
    ASSERT_NE(base, nullptr);
    onlyReady({C});
    // Entering the base and reporting readiness may already have asked for videos; clearing the
    // list leaves just what the explicit requests below add.
    asked.clear();
    base->getTutorial().setVideoAdsDisabled(true);
    video_ads::requestVideos();
    EXPECT_TRUE(asked.empty()) << "switched off by the tutorial";
    base->getTutorial().setVideoAdsDisabled(false);
    video_ads::requestVideos();
    EXPECT_EQ(asked, (std::vector<int32_t>{U, F, ads_manager::apAdMob})) << "in order; the ready one is left alone";
}

}  // namespace
