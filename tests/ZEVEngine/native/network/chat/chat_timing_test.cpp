#include <gtest/gtest.h>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "tests/ZEVEngine/native/core/core_rig.h"
#include "tests/ZEVEngine/native/network/chat/chat_recorder.h"
#include "tests/ZEVEngine/native/network/chat/scripted_xmpp.h"
#include "tests/support/driven_clock.h"

namespace {

using Presences = std::vector<std::pair<std::string, bool>>;

constexpr const char* kRoom = "corp@conference.localhost";

// The chat over a scripted transport: the reconnect's timing against the chat thread's, frame by frame.
class ChatTimingTest : public CoreRig, public ChatRecorder {
protected:
    static constexpr float kFrame = 0.02f;

    ChatTimingTest() : CoreRig("plist::init") {}

    void SetUp() override {
        CoreRig::SetUp();
        app::testing::setActivity(true, false);
        chat::services::testing::setRequestSender(this);
        chat::services::testing::setSetting("network.chat_reconnect_on_error_timeout", "1");
        ChatRecorder::listen(events);
        chat::init("42", "Engine", true);
        xmpp = ScriptedXmpp::current();
        ASSERT_NE(xmpp, nullptr);
    }
    void TearDown() override {
        chat::shutdown();
        chat::services::testing::setRequestSender(nullptr);
        chat::services::testing::clearSettings();
        CoreRig::TearDown();
    }

    // A first connection with the room joined.
    void connectAndJoin() {
        ASSERT_TRUE(chat::setChatRoom(kRoom, 1, true));
        ASSERT_TRUE(chat::connect("DE"));
        ASSERT_TRUE(answerCredentialsFor(5222, "pass"));
        reach({chat::xsInit, chat::xsConnecting, chat::xsConnected});
        ASSERT_TRUE(answerHistory(kRoom, {}));
        ASSERT_TRUE(chat::isRoomReady(1));
    }
    // The states reached before the next frame, then the frame.
    void reach(std::initializer_list<int32_t> states) {
        for (int32_t state : states) xmpp->reach(state);
        vary::update(kFrame);
    }
    // Frames for a little more than the time, the transport standing still.
    static void framesFor(float seconds) {
        for (int i = static_cast<int>(seconds / kFrame) + 1; i > 0; --i) vary::update(kFrame);
    }
    size_t count(int event) const { return eventsOf(events, event).size(); }
    size_t histories() const { return countRequests("proto_gs_api/chat/get_chat_history"); }

    ScriptedXmpp::Install install;
    ScriptedXmpp* xmpp = nullptr;
};

// The reconnect hands the credentials to the transport and reads its state in the same frame, before the chat
// thread moved on: the old "disconnected" is no drop, and the connection that follows is a first one.
TEST_F(ChatTimingTest, ReconnectAfterABackgroundStayIsAFirstConnection) {
    support::DrivenClock clock;
    connectAndJoin();
    app::onEnterBackground();
    clock.advanceMs(5000.0);
    vary::update(0.02f);
    EXPECT_EQ(xmpp->disconnects(), 1);
    reach({chat::xsDisconnecting, chat::xsDisconnected});
    EXPECT_EQ(count(EVENT_CHAT_DISCONNECTED), 1u);
    const size_t historiesBefore = histories();
    const size_t presencesBefore = xmpp->presences().size();

    app::onResumeForeground();
    framesFor(2.0f);
    ASSERT_EQ(xmpp->connects(), 2);
    framesFor(0.5f);
    EXPECT_EQ(xmpp->connects(), 2) << "no second reconnect started by a false drop";
    reach({chat::xsConnecting});
    EXPECT_TRUE(chat::isConnecting());
    reach({chat::xsConnected});
    EXPECT_EQ(count(EVENT_CHAT_CONNECTION_RESULT), 2u);
    EXPECT_TRUE(chat::isConnected());
    EXPECT_EQ(histories(), historiesBefore + 1);
    ASSERT_TRUE(answerHistory(kRoom, {}));
    const Presences after(xmpp->presences().begin() + static_cast<long>(presencesBefore), xmpp->presences().end());
    EXPECT_EQ(after, (Presences{{"", false}, {kRoom, false}}));
    framesFor(1.0f);
    EXPECT_EQ(xmpp->connects(), 2);
}

// An attempt that starts and fails between two frames is still seen, reported and retried; the success that
// follows clears the error.
TEST_F(ChatTimingTest, AttemptFailingWithinOneFrameIsReportedAndRetried) {
    ASSERT_TRUE(chat::connect("DE"));
    ASSERT_TRUE(answerCredentialsFor(5222, "pass"));
    reach({chat::xsInit, chat::xsConnecting, chat::xsError});
    ASSERT_EQ(count(EVENT_CHAT_CONNECTION_RESULT), 1u);
    EXPECT_TRUE(chat::hasConnectionError());

    framesFor(1.0f);
    ASSERT_EQ(xmpp->connects(), 2);
    reach({chat::xsConnecting, chat::xsError});
    ASSERT_EQ(count(EVENT_CHAT_CONNECTION_RESULT), 2u) << "the second failure is reported too";
    EXPECT_TRUE(chat::hasConnectionError());

    framesFor(1.0f);
    ASSERT_EQ(xmpp->connects(), 3);
    reach({chat::xsConnecting, chat::xsConnected});
    EXPECT_EQ(count(EVENT_CHAT_CONNECTION_RESULT), 3u);
    EXPECT_TRUE(chat::isConnected());
    EXPECT_FALSE(chat::hasConnectionError());
    EXPECT_EQ(xmpp->presences(), (Presences{{"", false}}));
}

// An error on the established connection: the failure is posted once, the rooms count as left, and the paced
// reconnect joins them again with their histories, as a first connection does.
TEST_F(ChatTimingTest, ErrorOnTheEstablishedConnectionRejoinsAfterTheReconnect) {
    connectAndJoin();
    const size_t historiesBefore = histories();
    reach({chat::xsError});
    EXPECT_EQ(count(EVENT_CHAT_CONNECTION_RESULT), 2u);
    EXPECT_TRUE(chat::hasConnectionError());
    EXPECT_FALSE(chat::isChatRoomAvailable(1));
    framesFor(1.0f);
    reach({chat::xsConnecting, chat::xsConnected});
    EXPECT_EQ(count(EVENT_CHAT_CONNECTION_RESULT), 3u);
    EXPECT_FALSE(chat::hasConnectionError());
    EXPECT_EQ(histories(), historiesBefore + 1);
    EXPECT_EQ(count(EVENT_CHAT_DISCONNECTED), 0u);
}

// A game server that refuses the credentials is asked again after pauses that double, up to the ceiling.
TEST_F(ChatTimingTest, RefusedCredentialsAreAskedForAfterDoublingPausesUpToTheCeiling) {
    chat::shutdown();
    chat::services::testing::setSetting("network.chat_credentials_retry_ceiling", "8");
    chat::init("42", "Engine", true);
    xmpp = ScriptedXmpp::current();
    const std::string action = "proto_gs_api/chat/get_credentials";
    ASSERT_TRUE(chat::connect("DE"));
    std::vector<int> gaps;  // in frames
    int lastAsked = 0;
    size_t answered = 0;
    for (int frame = 1; frame <= 60 / kFrame && gaps.size() < 6; ++frame) {
        if (countRequests(action) > answered) {
            if (answered > 0) gaps.push_back(frame - lastAsked);
            lastAsked = frame;
            ++answered;
            chat::onRequestFinished(lastRequest(action)->handle, false, {});
        }
        vary::update(kFrame);
    }
    ASSERT_EQ(gaps.size(), 6u);
    const float expected[] = {1.0f, 2.0f, 4.0f, 8.0f, 8.0f, 8.0f};
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i] * kFrame, expected[i], 2 * kFrame) << i;
    // The credentials that finally come connect the chat.
    framesFor(8.5f);
    ASSERT_TRUE(answerCredentialsFor(5222, "pass"));
    reach({chat::xsInit, chat::xsConnecting, chat::xsConnected});
    EXPECT_TRUE(chat::isConnected());
}

}  // namespace
