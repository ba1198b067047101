#include <gtest/gtest.h>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "tests/ZEVEngine/native/network/chat/chat_module_rig.h"
#include "tests/support/driven_clock.h"

namespace {

constexpr const char* kPeerJid = "peer@localhost/phone";

bool peerSawPresence(XmppPeer& peer, const std::string& entry) {
    for (const std::string& seen : peer.presences()) {
        if (seen == entry) return true;
    }
    return false;
}

TEST_F(ChatModuleTest, HistoryComesBeforeTheRoomPresenceAndMessagesFlowBothWays) {
    ASSERT_TRUE(chat::setChatRoom(kRoom, 0, true));
    peer().joinRoom(kRoom, "7");
    connectEngine();
    EXPECT_STREQ(chat::getUserJID(), "engine@localhost/game");
    EXPECT_STREQ(chat::getGlobalChatJID(), "global@conference.localhost");
    ASSERT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 1u);
    EXPECT_FALSE(chat::hasConnectionError());
    EXPECT_EQ(countRequests("proto_gs_api/chat/get_credentials"), 1u);
    EXPECT_EQ(lastRequest("proto_gs_api/chat/get_credentials")->argument, "DE");

    // No presence in the room until its history has been taken.
    ASSERT_NE(lastRequest("proto_gs_api/chat/get_chat_history"), nullptr);
    pumpFor(std::chrono::milliseconds(300));
    const std::string engineInRoom = std::string(kRoom) + "/42";
    EXPECT_FALSE(peerSawPresence(peer(), engineInRoom));
    EXPECT_TRUE(chat::isBusy());
    std::string payload;
    auto attributes = signedBody("7", kPeerJid, "Peer", "old news", &payload);
    answerHistory(kRoom, {{attributes, payload, "1488709230"}});
    ASSERT_EQ(eventsOf(EVENT_CHAT_MESSAGE_RECEIVED).size(), 1u);
    const chat::AbstractMessageResponse& old = eventsOf(EVENT_CHAT_MESSAGE_RECEIVED)[0]->message;
    EXPECT_STREQ(old.messageBody.c_str(), "old news");
    EXPECT_TRUE(old.isHistory);
    EXPECT_EQ(old.time, 1488709230);
    EXPECT_EQ(old.chatRoomId, 0);
    ASSERT_EQ(eventsOf(EVENT_CHAT_ROOM_HISTORY).size(), 1u);
    EXPECT_EQ(eventsOf(EVENT_CHAT_ROOM_HISTORY)[0]->room, 0);
    ASSERT_TRUE(pumpUntil([&] { return peerSawPresence(peer(), engineInRoom); }));
    EXPECT_TRUE(chat::isRoomReady(0));
    EXPECT_TRUE(chat::isChatRoomAvailable(0));
    EXPECT_FALSE(chat::isBusy());

    // A room message from the other party arrives unscrambled, live, in room 0.
    attributes = signedBody("7", kPeerJid, "Peer", "hello engine", &payload);
    peer().sendBody(kRoom, attributes, payload);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(EVENT_CHAT_MESSAGE_RECEIVED).size() == 2; }));
    const chat::AbstractMessageResponse& live = eventsOf(EVENT_CHAT_MESSAGE_RECEIVED)[1]->message;
    EXPECT_STREQ(live.messageBody.c_str(), "hello engine");
    EXPECT_STREQ(live.senderJID, "room1@conference.localhost/7");
    EXPECT_EQ(live.chatRoomId, 0);
    EXPECT_FALSE(live.isHistory);

    // The engine's room message reaches the other party, and it checks out with the same functions.
    ASSERT_TRUE(chat::sendRoomMessage(0, "chat", "hello peer"));
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& m : peer().received()) {
            if (m.from == engineInRoom) return true;
        }
        return false;
    }));
    for (const auto& m : peer().received()) {
        if (m.from != engineInRoom) continue;
        chat::AbstractMessageResponse check;
        std::string bytes(m.bodyText.size(), '\0');
        bytes.resize(base64::decode(m.bodyText.data(), static_cast<uint32_t>(m.bodyText.size()), bytes.data(),
                                    static_cast<uint32_t>(bytes.size())));
        check.setup(m.bodyAttributes.at("userId").c_str(), m.bodyAttributes.at("_userJID").c_str(),
                    m.bodyAttributes.at("displayName").c_str(), kRoom, "chat", 0, bytes.data(),
                    static_cast<uint32_t>(bytes.size()), false, "");
        ASSERT_TRUE(chat::decryptMessage(&check, kKey));
        EXPECT_STREQ(check.messageBody.c_str(), "hello peer");
    }
}

TEST_F(ChatModuleTest, SystemAndTamperedMessagesAreDroppedFromParticipants) {
    ASSERT_TRUE(chat::setChatRoom(kRoom, 0, true));
    peer().joinRoom(kRoom, "7");
    connectEngine();
    answerHistory(kRoom, {});
    const std::string engineInRoom = std::string(kRoom) + "/42";
    ASSERT_TRUE(pumpUntil([&] { return peerSawPresence(peer(), engineInRoom); }));
    const size_t before = eventsOf(EVENT_CHAT_MESSAGE_RECEIVED).size();

    // A "system" message from a room participant, then payloads whose sender fields were changed.
    peer().sendBody(kRoom, {{"type", "system"}, {"version", "1"}}, "fake announcement");
    std::string payload;
    auto changedId = signedBody("7", kPeerJid, "Peer", "x", &payload);
    changedId["userId"] = "8";
    peer().sendBody(kRoom, changedId, payload);
    auto changedName = signedBody("7", kPeerJid, "Peer", "x", &payload);
    changedName["displayName_base64"] = toBase64("Admin");
    peer().sendBody(kRoom, changedName, payload);
    // A "system" message from the system JID gets through, and proves the ones above were processed.
    XmppPeer system;
    ASSERT_TRUE(system.connect(kSystemJid, "other-pass", mProsody->port(), mCa->caFilePath()));
    ASSERT_TRUE(pumpUntil([&] {
        system.pump(2);
        return system.isConnected();
    }));
    pumpFor(std::chrono::milliseconds(300));
    system.sendBody("engine@localhost/game", {{"type", "system"}, {"version", "1"}}, "maintenance");
    ASSERT_TRUE(pumpUntil([&] {
        system.pump(2);
        return eventsOf(EVENT_CHAT_MESSAGE_RECEIVED).size() > before;
    }));
    pumpFor(std::chrono::milliseconds(100));
    const auto received = eventsOf(EVENT_CHAT_MESSAGE_RECEIVED);
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_STREQ(received.back()->message.messageBody.c_str(), "maintenance");
    EXPECT_STREQ(received.back()->message.type, "system");
}

TEST_F(ChatModuleTest, PrivateMessageReachesItsTargetAndTheSender) {
    peer();
    connectEngine();
    ASSERT_TRUE(chat::sendPrivateMessage(kPeerJid, "private", "psst"));
    const auto own = eventsOf(EVENT_CHAT_MESSAGE_RECEIVED);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_STREQ(own[0]->message.messageBody.c_str(), "psst");
    EXPECT_EQ(own[0]->message.chatRoomId, -1);
    EXPECT_STREQ(own[0]->message.targetJID, kPeerJid);
    ASSERT_TRUE(pumpUntil([&] { return !peer().received().empty(); }));
    EXPECT_EQ(peer().received()[0].from, "engine@localhost/game");
    EXPECT_EQ(peer().received()[0].bodyAttributes.at("targetJID"), kPeerJid);
}

// A restarting server ends the connection with its shutdown error: the failure is reported, and the connection
// that follows joins the auto-join rooms again after their histories, and no other.
TEST_F(ChatModuleTest, AfterAServerRestartItReconnectsAndRejoinsOnlyItsRooms) {
    const char* otherRoom = "room2@conference.localhost";
    ASSERT_TRUE(chat::setChatRoom(kRoom, 0, true));
    ASSERT_TRUE(chat::setChatRoom(otherRoom, 2, false));
    connectEngine();
    answerHistory(kRoom, {});
    EXPECT_TRUE(chat::isChatRoomAvailable(0));
    EXPECT_FALSE(chat::isChatRoomAvailable(2));
    const size_t historyRequests = countRequests("proto_gs_api/chat/get_chat_history");

    mPeer.reset();
    ASSERT_TRUE(mProsody->restart());
    ASSERT_TRUE(pumpUntil([] { return !chat::isConnected(); }));
    ASSERT_TRUE(pumpUntil([] { return chat::isConnected(); }, std::chrono::seconds(15)));
    EXPECT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 3u) << "connected, failed, connected";
    EXPECT_EQ(countRequests("proto_gs_api/chat/get_chat_history"), historyRequests + 1);
    EXPECT_EQ(countRequests("proto_gs_api/chat/get_credentials"), 1u);
    answerHistory(kRoom, {});

    peer().joinRoom(kRoom, "7");
    peer().joinRoom(otherRoom, "7");
    ASSERT_TRUE(pumpUntil([&] { return peerSawPresence(peer(), std::string(kRoom) + "/42"); }));
    ASSERT_TRUE(pumpUntil([&] { return peerSawPresence(peer(), std::string(otherRoom) + "/7"); }));
    EXPECT_FALSE(peerSawPresence(peer(), std::string(otherRoom) + "/42"));
}

TEST_F(ChatModuleTest, UserDisconnectReportsAndStaysDown) {
    connectEngine();
    chat::disconnect();
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(EVENT_CHAT_DISCONNECTED).size() == 1; }));
    pumpFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(chat::isConnected());
    EXPECT_FALSE(chat::isConnecting());
    // Stanzas still queued when the user disconnects are dropped with this report.
    for (const std::string& text : asserts.take()) EXPECT_EQ(text, "!hasSomethingToSend");
}

TEST_F(ChatModuleTest, DisconnectWhileWaitingForCredentialsIsAFailureRetriedAfterTheDelay) {
    ASSERT_TRUE(chat::connect("DE"));
    ASSERT_TRUE(chat::connect("DE"));
    EXPECT_EQ(countRequests("proto_gs_api/chat/get_credentials"), 1u);
    chat::disconnect();
    EXPECT_TRUE(chat::hasConnectionError());
    ASSERT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 1u);
    // The reconnect countdown stands still while the application is inactive.
    app::testing::setActivity(false, false);
    pumpFor(std::chrono::milliseconds(1300));
    EXPECT_EQ(countRequests("proto_gs_api/chat/get_credentials"), 1u);
    app::testing::setActivity(true, false);
    ASSERT_TRUE(pumpUntil([&] { return countRequests("proto_gs_api/chat/get_credentials") == 2; },
                          std::chrono::seconds(3)));
}

// The time in the background is counted on the engine clock from the moment the application went there.
TEST_F(ChatModuleTest, InTheBackgroundItDisconnectsOnceItsLifetimeHasPassed) {
    support::DrivenClock clock;
    connectEngine();
    app::onEnterBackground();
    clock.advanceMs(4999.0);
    vary::update(0.02f);
    EXPECT_TRUE(chat::isConnected()) << "not yet 5 s in the background";
    clock.advanceMs(1.0);
    logCapture.start();
    vary::update(0.02f);
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Disconnecting chat in background, 5.000000 seconds passed"), std::string::npos);
    EXPECT_TRUE(pumpUntil([] { return !chat::isConnected(); }));
    app::onResumeForeground();
    // Like a user disconnect, it drops stanzas still queued with this report.
    for (const std::string& text : asserts.take()) EXPECT_EQ(text, "!hasSomethingToSend");
}

size_t presencesFrom(XmppPeer& peer, const std::string& entry) {
    size_t count = 0;
    for (const std::string& seen : peer.presences()) count += seen == entry;
    return count;
}

// The game's global room (joined by the game, without auto join) and the corporation room (auto join).
class ChatRejoinTest : public ChatModuleTest {
protected:
    static constexpr const char* kGlobalRoom = "global@conference.localhost";

    void connectAndJoin() {
        ASSERT_TRUE(chat::setChatRoom(kRoom, 1, true));
        connectEngine();
        ASSERT_TRUE(chat::setChatRoom(kGlobalRoom, 0, false));
        ASSERT_TRUE(chat::getChatRoomHistory(0));
        answerHistory(kRoom, {});
        answerHistory(kGlobalRoom, {});
        ASSERT_TRUE(chat::isRoomReady(0));
        ASSERT_TRUE(chat::isRoomReady(1));
    }

    // After the connection came back: event 111 reporting success, both rooms' histories asked for again and,
    // once answered, both rooms joined again as the other party sees.
    void expectRejoinedAsAtAFirstConnection(size_t connectionResults, size_t historiesBefore) {
        ASSERT_TRUE(pumpUntil([] { return chat::isConnected(); }, std::chrono::seconds(15)));
        EXPECT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), connectionResults);
        EXPECT_FALSE(chat::hasConnectionError());
        EXPECT_EQ(countRequests("proto_gs_api/chat/get_chat_history"), historiesBefore + 2);
        EXPECT_FALSE(chat::isRoomReady(0)) << "not joined again before its history";
        const size_t joinsSeen = presencesFrom(peer(), std::string(kGlobalRoom) + "/42");
        answerHistory(kRoom, {});
        answerHistory(kGlobalRoom, {});
        EXPECT_TRUE(chat::isRoomReady(0));
        EXPECT_TRUE(chat::isChatRoomAvailable(0));
        peer().joinRoom(kRoom, "7");
        peer().joinRoom(kGlobalRoom, "7");
        EXPECT_TRUE(pumpUntil([&] { return presencesFrom(peer(), std::string(kRoom) + "/42") > 0; }));
        EXPECT_TRUE(pumpUntil([&] { return presencesFrom(peer(), std::string(kGlobalRoom) + "/42") > joinsSeen; }));
        EXPECT_EQ(countRequests("proto_gs_api/chat/get_credentials"), 1u);
    }
};

TEST_F(ChatRejoinTest, AfterABackgroundStayItComesBackAsAtAFirstConnection) {
    support::DrivenClock clock;
    connectAndJoin();
    const size_t histories = countRequests("proto_gs_api/chat/get_chat_history");
    app::onEnterBackground();
    clock.advanceMs(5000.0);
    vary::update(0.02f);
    ASSERT_TRUE(pumpUntil([&] { return eventsOf(EVENT_CHAT_DISCONNECTED).size() == 1; }));
    EXPECT_FALSE(chat::isRoomReady(0));
    app::onResumeForeground();
    expectRejoinedAsAtAFirstConnection(2, histories);
    for (const std::string& text : asserts.take()) EXPECT_EQ(text, "!hasSomethingToSend");
}

// The server goes away: the drop's quick reconnect fails, which is reported; the connection that follows is a
// first one again.
TEST_F(ChatRejoinTest, AfterAFailedReconnectItComesBackAsAtAFirstConnection) {
    connectAndJoin();
    const size_t histories = countRequests("proto_gs_api/chat/get_chat_history");
    mPeer.reset();
    ASSERT_TRUE(mProsody->stop());
    ASSERT_TRUE(pumpUntil([] { return chat::hasConnectionError(); }));
    ASSERT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 2u);
    EXPECT_FALSE(chat::isConnected());
    ASSERT_TRUE(mProsody->restart());
    expectRejoinedAsAtAFirstConnection(3, histories);
}

// Another session signing in with the same address ends the connection with a stream error: the game hears of
// the failure, and the paced reconnect takes the address back.
TEST_F(ChatRejoinTest, AnErrorOnTheEstablishedConnectionIsReportedAndRecovered) {
    connectEngine();
    XmppPeer usurper;
    ASSERT_TRUE(usurper.connect("engine@localhost/game", "engine-pass", mProsody->port(), mCa->caFilePath()));
    support::RealTimeFrames frames;
    const auto step = [&] {
        usurper.pump(2);
        frames();
    };
    ASSERT_TRUE(support::stepUntil([] { return !chat::isConnected(); }, std::chrono::seconds(10), step));
    EXPECT_TRUE(chat::hasConnectionError());
    ASSERT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 2u);
    EXPECT_TRUE(eventsOf(EVENT_CHAT_DISCONNECTED).empty());
    ASSERT_TRUE(support::stepUntil([] { return chat::isConnected(); }, std::chrono::seconds(10), step));
    EXPECT_EQ(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 3u);
    EXPECT_FALSE(chat::hasConnectionError());
}

// No TLS offered, a certificate for another name, a refused password: an error is reported and the
// next attempts come at the error delay (1 s here), never at the 0.2 s of a drop.
struct FailureCase {
    const char* name;
    std::vector<std::string> certificateNames;
    bool offerTls;
    const char* password;
};

class ChatFailureTest : public ChatModuleTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChatFailureTest, ReportsTheErrorAndReconnectsAtThePacedDelay) {
    const FailureCase& c = GetParam();
    startProsody(c.certificateNames, c.offerTls);
    ASSERT_TRUE(chat::connect("DE"));
    answerCredentials(c.password);
    ASSERT_TRUE(pumpUntil([&] { return !eventsOf(EVENT_CHAT_CONNECTION_RESULT).empty(); }));
    EXPECT_TRUE(chat::hasConnectionError());
    EXPECT_FALSE(chat::isConnected());
    pumpFor(std::chrono::milliseconds(2500));
    // The first attempt and at most two paced retries.
    EXPECT_LE(eventsOf(EVENT_CHAT_CONNECTION_RESULT).size(), 3u);
    // A retry comes; on a loaded machine an attempt and its frames take longer.
    EXPECT_TRUE(pumpUntil([&] { return eventsOf(EVENT_CHAT_CONNECTION_RESULT).size() >= 2; }));
    EXPECT_EQ(mProsody->log().find("Authenticated as"), std::string::npos);
    EXPECT_EQ(countRequests("proto_gs_api/chat/get_credentials"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatFailureTest,
    ::testing::Values(FailureCase{"NoTlsOffered", {"localhost", "conference.localhost"}, false, "engine-pass"},
                      FailureCase{"CertificateForAnotherName", {"elsewhere.test"}, true, "engine-pass"},
                      FailureCase{"WrongPassword", {"localhost", "conference.localhost"}, true, "wrong"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
