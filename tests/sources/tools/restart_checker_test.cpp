// The restart checker: back from the background after the base's lifetime (or with the clock set back) with a
// base loaded, the game restarts at the first screen; otherwise nothing happens.

#include <gtest/gtest.h>

#include <any>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/root/root.h"
#include "sources/tools/GameRestartChecker.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/driven_clock.h"

namespace session_test {
namespace {

constexpr int32_t kLifetime = 5;

// The checker restarts through the client services the root installs at its start-up.
class RestartCheckerTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        ASSERT_TRUE(root::testing::runStep("install client services"));
    }
    void TearDown() override {
        EXPECT_TRUE(root::testing::runStep("remove client services"));
        SessionRig::TearDown();
    }
};

TEST_F(RestartCheckerTest, RestartsOnlyALoadedBaseLeftTooLong) {
    struct Case {
        const char* name;
        int64_t awaySeconds;
        bool withBase;
        bool restarts;
    };
    const Case cases[] = {
        {"back in time", 3, true, false},
        {"late", 6, true, true},
        {"clock set back 2 s", -2, true, true},
        {"late without a base", 60, false, false},
    };
    support::DrivenClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameAPI::session::start();
        builder::ProfileData answer = builder::sampleOwnBase();
        if (c.withBase) gameAPI::profile::createStarBase(answer);
        const int64_t start = 1800000000;
        zev_time::testing::setSecondsSince1970(start);
        GameRestartChecker::init(game_queues::kRootQueue, kLifetime);
        GameRestartChecker::setArmed(true);
        app::testing::setActivity(false, true);
        zev_time::testing::setSecondsSince1970(start + c.awaySeconds);
        vary::update(0.25f);
        EXPECT_EQ(gameAPI::protocol::isExpired(), false) << "nothing moves while inactive";
        app::testing::setActivity(true, false);
        vary::update(0.25f);
        EXPECT_EQ(gameAPI::protocol::isExpired(), c.restarts) << "the channel ends before the restart";
        vary::update(0.25f);
        const bool baseGone = gameAPI::profile::getStarBase() == nullptr;
        EXPECT_EQ(baseGone, !c.withBase || c.restarts) << "a restart releases the base";
        EXPECT_EQ(GameRestartChecker::isArmed(), !c.restarts);
        GameRestartChecker::shutdown();
        gameAPI::session::stop();
    }
}

// A restart that finds the old base's loading pass running cancels it and waits for its end, so the finished pass
// (marked cancelled) never reaches the next base. The pass ends on its worker thread whenever it sees the
// cancellation, so the test notes what stood when its end was reported rather than counting frames.
TEST_F(RestartCheckerTest, ARestartCancelsTheLoadingPassAndWaitsForItsEnd) {
    support::DrivenClock clock;
    struct PassEnd {
        int cancelled;
        bool baseLoaded;
    };
    events.listen({EVENT_RESOURCES_LOADING_FINISHED}, [](unsigned char, void* data) {
        return std::any(PassEnd{*static_cast<uint8_t*>(data), gameAPI::profile::getStarBase() != nullptr});
    });
    gameAPI::session::start();
    builder::ProfileData answer = builder::sampleOwnBase();
    gameAPI::profile::createStarBase(answer);
    const int64_t start = 1800000000;
    zev_time::testing::setSecondsSince1970(start);
    GameRestartChecker::init(game_queues::kRootQueue, kLifetime);
    GameRestartChecker::setArmed(true);
    resource_loader::wantLoaded(resource_loader::rtSound, "click.wav", "sounds", file::stData);
    resource_loader::testing::setGated(true);
    ASSERT_TRUE(resource_loader::processResourcesAsync());
    zev_time::testing::setSecondsSince1970(start + 60);
    vary::update(0.25f);
    EXPECT_TRUE(gameAPI::protocol::isExpired()) << "the restart has begun";
    ASSERT_TRUE(pumpUntil([] { return gameAPI::profile::getStarBase() == nullptr; }));
    const std::vector<PassEnd> ends = events.dataOf<PassEnd>(EVENT_RESOURCES_LOADING_FINISHED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].cancelled, 1);
    EXPECT_TRUE(ends[0].baseLoaded) << "the base stayed until the pass had ended";
    EXPECT_FALSE(GameRestartChecker::isArmed());
    resource_loader::testing::setGated(false);
    GameRestartChecker::shutdown();
    gameAPI::session::stop();
}

}  // namespace
}  // namespace session_test
