// The action channel of a loaded own base against the test game server: every batch in flight is watched, the
// heartbeat and the no-action expiry on the driven clock, and developer mode without timers.

#include <gtest/gtest.h>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/game_errors.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/driven_clock.h"

namespace session_test {
namespace {

using gameAPI::StarBase;

// The fixture starts the session only after the rig has the server, settings and queue ready, and
// records base readiness and request errors. The tests then queue actions, send them or let the
// driven clock run, and judge the action channel by the recorded events, the batch in hand and the
// requests the server saw.
class ChannelTimersTest : public SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        events.listen(EVENT_STAR_BASE_READY);
        // The handler stores the error code itself, which dataOf<int32_t> reads back later. A null
        // response is stored as -1, so the event still counts.
        events.listen(EVENT_GS_REQUEST_ERROR, [](unsigned char, void* data) {
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            return std::any(response ? response->errorCode : -1);
        });
    }

    static void queueUiAction() {
        gameAPI::protocol::Action action("ui_action");
        action.addParamInt("uid", 50);
        EXPECT_TRUE(action.go());
    }
};

TEST_F(ChannelTimersTest, AFailedEarlierBatchIsSeenBehindAForcedLaterOne) {
    ASSERT_NE(enterOwnBase(builder::sampleOwnBase()), nullptr);
    int batches = 0;
    // Only the first batch fails, so the single error expected below can come from nothing but the
    // earlier one.
    server.setAnswerer(kOwnerActions, [&batches](const support::RecordedRequest&) {
        return ++batches == 1 ? GameServer::failure(4300, "Locked", "session locked") : GameServer::success("");
    });
    // Nothing is pumped between the two sends, so the first batch is still unanswered when the
    // forced second one leaves. That gives the count of 2 in flight.
    queueUiAction();
    gameAPI::protocol::sendActions(false);
    queueUiAction();
    gameAPI::protocol::sendActions(true);
    EXPECT_EQ(gameAPI::protocol::getBatchesInFlight(), 2u);
    ASSERT_TRUE(pumpUntil([] { return gameAPI::protocol::getBatchesInFlight() == 0; }));
    const auto errors = events.dataOf<int32_t>(EVENT_GS_REQUEST_ERROR);
    ASSERT_EQ(errors.size(), 1u) << "the first batch failed";
    EXPECT_EQ(errors[0], 4300);
    EXPECT_EQ(requestsTo(kOwnerActions).size(), 2u);
}

TEST_F(ChannelTimersTest, HeartbeatGoesOutWhileDisabledAndExpiryPostsOnce) {
    support::DrivenClock clock;
    StarBase* base = enterOwnBase(builder::sampleOwnBase());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->start());
    // While the channel is disabled go() still returns true, as queueUiAction expects, but adds
    // nothing. The request seen later can therefore only be the heartbeat.
    gameAPI::protocol::setDisabled(true);
    queueUiAction();
    EXPECT_EQ(gameAPI::protocol::getBatch().items_size(), 0) << "disabled: nothing queued";
    // Queue 9 steps at most 0.25 s an update. After 60 s the heartbeat is due; 600 s without activity end
    // the session.
    const auto runFor = [&clock](int seconds) {
        // Clock and queue move together in quarter seconds: runFor(61) makes 244 updates of 0.25
        // s.
        for (int quarter = 0; quarter < seconds * 4; ++quarter) {
            clock.advanceMs(250);
            vary::update(0.25f);
        }
    };
    runFor(61);
    EXPECT_EQ(events.count(EVENT_GS_REQUEST_ERROR), 0u);
    ASSERT_TRUE(pumpUntil([this] { return !requestsTo(kOwnerActions).empty(); }));
    const auto actions = actionsOf(requestsTo(kOwnerActions).back());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name(), "is_online");
    // This adds 544 s to the first 61, so 605 s in all, just past the limit of 600. Had the
    // heartbeat at about 60 s restarted the count, expiry would be due near 660 s and no error
    // would show yet.
    runFor(600 - 61 + 5);
    const auto errors = events.dataOf<int32_t>(EVENT_GS_REQUEST_ERROR);
    ASSERT_EQ(errors.size(), 1u) << "the heartbeat did not reset the no-action time; expiry posts once";
    EXPECT_EQ(errors[0], game_errors::kErrorSessionExpired);
    EXPECT_TRUE(gameAPI::protocol::isExpired());
}

TEST_F(ChannelTimersTest, DeveloperModeHasNoTimers) {
    support::DrivenClock clock;
    gameAPI::protocol::start(gameAPI::modeDeveloper, false, "proto_gs_api/star_base/developer/apply_actions", 1000,
                             1);
    const gameAPI::protocol::ActionParam uid = gameAPI::protocol::ActionParam::makeInt("objUID", 1);
    EXPECT_TRUE(gameAPI::protocol::addDeveloperAction(1, &uid, 1));
    for (int second = 0; second < 120; ++second) {
        clock.advanceMs(1000);
        vary::update(1.0f);
    }
    // One item means that the added action still waits in the batch and that no heartbeat has
    // joined it.
    EXPECT_EQ(gameAPI::protocol::getBatch().items_size(), 1) << "no send timer, no heartbeat";
    EXPECT_TRUE(server.requests().empty());
    gameAPI::protocol::stop();
    EXPECT_TRUE(server.requests().empty()) << "stopping developer mode sends nothing either";
}

}  // namespace
}  // namespace session_test
