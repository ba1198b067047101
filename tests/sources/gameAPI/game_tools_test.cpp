// The game tools: duration texts, angle ranges, the admin-panel address and masked secrets, and the restart
// caller that waits for an active application.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/game_tools.h"
#include "tests/support/engine_rig.h"
#include "tests/support/rig_device_info.h"

namespace {

TEST(GameToolsTest, DurationTextsTakeTheirUnitsInOrder) {
    struct Case {
        const char* text;
        int32_t seconds;
    };
    // "1d12h" is 86400 + 43200 = 129600, and capital letters count the same. "5m1h" gives 18000,
    // which is 5 * 3600 and not 3900: units out of order are not added up. A number without a
    // unit, or a unit without a number, gives 0.
    const Case cases[] = {
        {"1d12h", 129600}, {"30m", 1800},     {"90", 0},          {"2D3H", 183600},   {"2d3h", 183600},
        {"5m1h", 18000},   {"1w", 604800},    {"1h30m15s", 5415}, {"", 0},            {"10S", 10},
        {"-2h", -7200},    {"h", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(game_tools::parseTimeStr(c.text), c.seconds) << c.text;
    EXPECT_EQ(game_tools::parseTimeStr(nullptr), 0);
}

TEST(GameToolsTest, AnglesMapToTheirRangeAndWrap) {
    struct Case {
        int32_t range;
        float angle;
        int32_t index;
    };
    const float pi = static_cast<float>(M_PI);
    // Angles wrap into one full turn and are cut down to a step, not rounded: with 4 steps, -0.01
    // becomes just under a full turn, 3.99 steps, and so index 3. With 8 steps, -pi/2 becomes
    // 3pi/2, which is 6 steps of pi/4.
    const Case cases[] = {{8, -pi / 2, 6}, {8, 0, 0}, {8, pi, 4}, {8, 2 * pi + 0.1f, 0}, {4, -0.01f, 3}, {16, pi / 2, 4}};
    for (const Case& c : cases) EXPECT_EQ(game_tools::rotationToIntRange(c.range, c.angle), c.index) << c.angle;
}

TEST(GameToolsTest, SecretsShowOnlyTheirLastFourCharacters) {
    EXPECT_STREQ(game_tools::maskSecret("ACC-123456").c_str(), "******3456");
    // A secret of fewer than four characters is masked completely, since showing its last four
    // would reveal all of it.
    EXPECT_STREQ(game_tools::maskSecret("abc").c_str(), "***");
    EXPECT_STREQ(game_tools::maskSecret("").c_str(), "");
    EXPECT_STREQ(game_tools::maskSecret(nullptr).c_str(), "");
}

class AdminUrlTest : public support::EngineRig {
protected:
    AdminUrlTest() : EngineRig({.through = "network_stream::init", .storage = true}) {
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
    }
    // The rig goes down first, while the settings and callbacks it was started with are still in
    // place. Both are then reset so that they do not reach other tests.
    void TearDown() override {
        EngineRig::TearDown();
        settings::resetAll();
        platform::resetCallbacks();
    }
};

TEST_F(AdminUrlTest, TheAddressFollowsTheServerItNames) {
    struct Case {
        const char* baseUrl;
        const char* expected;
    };
    // A host starting with "gs." turns into "admin." and one starting with "gs-dev." into
    // "admin-gs."; another host is kept with its port. A trailing slash makes no difference.
    const Case cases[] = {
        {"https://gs.zevgames.example/", "https://admin.zevgames.example/star_base/players/ID/player_info"},
        {"https://gs-dev.zevgames.example", "https://admin-gs.zevgames.example/star_base/players/ID/player_info"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/star_base/players/ID/player_info"},
    };
    for (const Case& c : cases) {
        settings::set(settings::siGameServerSecureUrl, c.baseUrl);
        // The stage is started after the setting is written and stopped again at the end of the
        // round, so each address is picked up by a fresh start.
        ASSERT_TRUE(startThrough("GSProtocol::init"));
        EXPECT_STREQ(game_tools::getPlayerAdminUrl("ID").c_str(), c.expected) << c.baseUrl;
        stopAfter("network_stream::init");
    }
}

// The restart reaches the client through its services; the test's client counts the restarts.
class RestartCallerTest : public support::EngineRig {
protected:
    RestartCallerTest() : EngineRig({.through = "plist::init"}) {}
    void SetUp() override {
        EngineRig::SetUp();
        // The queue has to exist before restartGame(), whose caller waits in it and is driven by
        // vary::update().
        vary::createQueue(game_queues::kRootQueue, game_queues::kRootQueueDesc);
        gRestarts = 0;
        client_services::Services services;
        services.restartToHUD = [] { ++gRestarts; };
        client_services::install(services);
    }
    void TearDown() override {
        client_services::remove();
        vary::destroyQueue(game_queues::kRootQueue);
        EngineRig::TearDown();
    }
    // Being static, the counter can be reached by a service function that captures nothing, but it
    // also outlives a test, so SetUp resets it.
    static inline int gRestarts = 0;
};

TEST_F(RestartCallerTest, TheRestartWaitsForAnActiveApplication) {
    app::testing::setActivity(false, true);
    game_tools::restartGame();
    for (int i = 0; i < 3; ++i) vary::update(0.25f);
    EXPECT_EQ(gRestarts, 0) << "nothing happens while inactive";
    app::testing::setActivity(true, false);
    vary::update(0.25f);
    EXPECT_EQ(gRestarts, 1) << "the client restarts once the application is active";
    // One more update while still active would count a second restart if the caller had stayed in
    // the queue.
    vary::update(0.25f);
    EXPECT_EQ(gRestarts, 1) << "the caller restarts once and leaves the queue";
}

}  // namespace
