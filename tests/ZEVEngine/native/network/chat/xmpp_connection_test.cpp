#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>

#include "tests/ZEVEngine/native/network/chat/chat_server_rig.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/tools/encoding/base64.h"

namespace {

std::string toBase64(const std::string& bytes) {
    std::string out(base64::getEncodedLength(static_cast<uint32_t>(bytes.size())) + 1, '\0');
    out.resize(base64::encode(bytes.data(), static_cast<uint32_t>(bytes.size()), out.data(),
                              static_cast<uint32_t>(out.size())));
    return out;
}

// A loopback listener that takes one client and says nothing until it closes the connection.
class SilentServer {
public:
    SilentServer() {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(mListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(mListener, 1) != 0) return;
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~SilentServer() {
        closeClient();
        if (mListener >= 0) close(mListener);
    }
    int port() const { return mPort; }
    // Accepts the client and waits until its first bytes (the stream opening) arrive.
    bool takeClientsFirstBytes() {
        if (!waitReadable(mListener)) return false;
        mClient = accept(mListener, nullptr, nullptr);
        char bytes[512];
        return mClient >= 0 && waitReadable(mClient) && read(mClient, bytes, sizeof(bytes)) > 0;
    }
    void closeClient() {
        if (mClient >= 0) close(mClient);
        mClient = -1;
    }

private:
    static bool waitReadable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, 10000) == 1;
    }
    int mListener = -1;
    int mClient = -1;
    int mPort = 0;
};


class XmppConnectionTest : public ChatServerRig {
protected:
    void TearDown() override {
        if (mXmpp) EXPECT_TRUE(releaseAndWaitForTheThread());
        ChatServerRig::TearDown();
    }
    // The chat thread deletes the transport and ends after release.
    bool releaseAndWaitForTheThread(const std::function<void()>& afterRelease = {}) {
        gTasksFinished = 0;
        event::subscribeHandler(EVENT_TASK_FINISHED, [](unsigned char, void*) { ++gTasksFinished; });
        mXmpp->release();
        mXmpp = nullptr;
        if (afterRelease) afterRelease();
        return pumpUntil([] { return gTasksFinished == 1; });
    }
    static inline int gTasksFinished = 0;
    // Frames until the transport reaches the state; every state seen on the way is recorded.
    bool waitForState(int32_t state, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return pumpUntil(
            [&] {
                mStatesSeen.insert(mXmpp->getState());
                return mXmpp->getState() == state;
            },
            limit);
    }

    chat::Xmpp* mXmpp = chat::Xmpp::create();
    std::set<int32_t> mStatesSeen;
};

TEST_F(XmppConnectionTest, ConnectsOverTlsJoinsRoomAndExchangesMessages) {
    EXPECT_FALSE(mXmpp->sendMessage(kRoom, "chat", "x", 1));
    EXPECT_FALSE(mXmpp->sendPresence(kRoom, false));
    ASSERT_TRUE(mXmpp->connect(credentials()));
    ASSERT_TRUE(waitForState(chat::xsConnected));
    EXPECT_NE(mProsody->log().find("Stream encrypted"), std::string::npos);
    EXPECT_NE(mProsody->log().find("Authenticated as engine@localhost"), std::string::npos);
    EXPECT_FALSE(mXmpp->connect(credentials()));

    // The join carries the MUC element, so the room takes it and announces the nickname (the user id).
    logCapture.start();
    ASSERT_TRUE(mXmpp->sendPresence(kRoom, false));
    peer().joinRoom(kRoom, "7");
    ASSERT_TRUE(pumpUntil([&] {
        for (const std::string& from : peer().presences()) {
            if (from == std::string(kRoom) + "/42") return true;
        }
        return false;
    }));

    peer().sendBody(kRoom,
                    {{"type", "chat"}, {"version", "1"}, {"encode", "base64"}, {"userId", "7"},
                     {"displayName_base64", toBase64("Pëer")}, {"displayName", "ignored"}},
                    toBase64("hello"));
    chat::AbstractMessageResponse received;
    ASSERT_TRUE(pumpUntil([&] { return mXmpp->popMessage(received); }));
    EXPECT_STREQ(received.senderJID, "room1@conference.localhost/7");
    EXPECT_STREQ(received.userId, "7");
    EXPECT_STREQ(received.displayName, "Pëer");
    EXPECT_STREQ(received.messageBody.c_str(), "hello");
    EXPECT_FALSE(received.isHistory);
    EXPECT_EQ(received.chatRoomId, -1);
    // The room's subject, sent on the join before this message, is no error.
    const std::string log = logCapture.take();
    EXPECT_EQ(log.find("has no 'body'"), std::string::npos) << log;

    ASSERT_TRUE(mXmpp->sendMessage(kRoom, "chat", "hi\0there", 8));
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& m : peer().received()) {
            if (m.from == std::string(kRoom) + "/42") return true;
        }
        return false;
    }));
    const XmppPeer::Received* fromEngine = nullptr;
    for (const auto& m : peer().received()) {
        if (m.from == std::string(kRoom) + "/42") fromEngine = &m;
    }
    ASSERT_NE(fromEngine, nullptr);
    EXPECT_EQ(fromEngine->type, "groupchat");
    EXPECT_EQ(fromEngine->bodyAttributes.at("userId"), "42");
    EXPECT_EQ(fromEngine->bodyAttributes.at("_userJID"), "engine@localhost/game");
    EXPECT_EQ(fromEngine->bodyAttributes.at("targetJID"), kRoom);
    EXPECT_EQ(fromEngine->bodyAttributes.at("displayName_base64"), toBase64("Engine"));
    EXPECT_EQ(fromEngine->bodyAttributes.at("version"), "1");
    EXPECT_EQ(fromEngine->bodyAttributes.at("encode"), "base64");
    EXPECT_EQ(fromEngine->bodyText, toBase64(std::string("hi\0there", 8)));

    ASSERT_TRUE(mXmpp->disconnect());
    ASSERT_TRUE(waitForState(chat::xsDisconnected));
}

// No TLS offered, a certificate for another name, a refused password: the library closes the stream before
// anything is authenticated, which is a disconnection that never passed the connected state; in the first two no
// credentials ever reach the server.
struct SecurityCase {
    const char* name;
    std::vector<std::string> certificateNames;
    bool offerTls;
    const char* password;
};

class XmppSecurityTest : public XmppConnectionTest, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(XmppSecurityTest, FailedAttemptEndsDisconnectedWithoutAuthenticating) {
    const SecurityCase& c = GetParam();
    startProsody(c.certificateNames, c.offerTls);
    ASSERT_TRUE(mXmpp->connect(credentials("engine", c.password)));
    ASSERT_TRUE(waitForState(chat::xsDisconnected));
    EXPECT_EQ(mStatesSeen.count(chat::xsConnected), 0u);
    EXPECT_EQ(mStatesSeen.count(chat::xsError), 0u);
    EXPECT_EQ(mProsody->log().find("Authenticated as"), std::string::npos);
    // The next attempt is the owner's decision; the transport takes it from the closed state.
    EXPECT_TRUE(mXmpp->connect(credentials("engine", c.password)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmppSecurityTest,
    ::testing::Values(SecurityCase{"NoTlsOffered", {"localhost", "conference.localhost"}, false, "engine-pass"},
                      SecurityCase{"CertificateForAnotherName", {"elsewhere.test"}, true, "engine-pass"},
                      SecurityCase{"WrongPassword", {"localhost", "conference.localhost"}, true, "wrong"}),
    [](const auto& info) { return std::string(info.param.name); });

// The attempt fails while the chat thread waits on the socket, after the owner has released the transport:
// the failure must not take back the release, or the thread never ends.
TEST_F(XmppConnectionTest, AttemptFailingAfterReleaseStillEndsTheThread) {
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    chat::Credentials c = credentials();
    c.customPort = server.port();
    c.runtimeTimeout = 2000;  // the thread sits in the library's wait until the socket closes
    ASSERT_TRUE(mXmpp->connect(c));
    ASSERT_TRUE(server.takeClientsFirstBytes());
    EXPECT_TRUE(releaseAndWaitForTheThread([&] { server.closeClient(); }));
}

// A server that goes away says goodbye with its shutdown stream error, or is killed and just closes the socket:
// either ends the established connection with a library error, which is an error, never a drop.
TEST_F(XmppConnectionTest, ServerRestartIsAnErrorAndTheNextConnectComesBack) {
    ASSERT_TRUE(mXmpp->connect(credentials()));
    ASSERT_TRUE(waitForState(chat::xsConnected));
    int logins = 1;
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        mStatesSeen.clear();
        logCapture.start();
        ASSERT_TRUE(mProsody->restart(signal));
        ASSERT_TRUE(waitForState(chat::xsError));
        EXPECT_EQ(mStatesSeen.count(chat::xsDisconnected), 0u);
        const std::string log = logCapture.take();
        if (signal == SIGTERM)
            EXPECT_NE(log.find("additional error info from stream_error: error type: 18,"), std::string::npos)
                << "the server's system-shutdown goodbye: " << log;
        ASSERT_TRUE(mXmpp->connect(credentials()));
        ASSERT_TRUE(waitForState(chat::xsConnected));
        EXPECT_TRUE(mProsody->waitForLog("Authenticated as engine@localhost", std::chrono::seconds(1), ++logins));
    }
}

// Another session taking the address ends the established connection with the server's stream error: an error,
// not a drop. The owner polling once a frame still sees every state on the way.
TEST_F(XmppConnectionTest, StreamErrorOnTheEstablishedConnectionIsAnError) {
    ASSERT_TRUE(mXmpp->connect(credentials()));
    ASSERT_TRUE(waitForState(chat::xsConnected));
    XmppPeer usurper;
    ASSERT_TRUE(usurper.connect("engine@localhost/game", "engine-pass", mProsody->port(), mCa->caFilePath()));
    logCapture.start();
    ASSERT_TRUE(support::stepUntil([&] { return mXmpp->getState() != chat::xsConnected; }, std::chrono::seconds(10),
                                   [&] { usurper.pump(2); }));
    ASSERT_TRUE(waitForState(chat::xsError, std::chrono::seconds(2)));
    EXPECT_NE(logCapture.take().find("additional error info from stream_error: error type: 2"), std::string::npos);
    EXPECT_EQ(mStatesSeen.count(chat::xsDisconnected), 0u);
    std::vector<int32_t> reached;
    for (int32_t state = -1; reached.size() < 8 && state != chat::xsError;) {
        state = mXmpp->takeReachedState();
        reached.push_back(state);
    }
    EXPECT_EQ(reached, (std::vector<int32_t>{chat::xsInit, chat::xsConnecting, chat::xsConnected, chat::xsError}));
}

TEST_F(XmppConnectionTest, DelayedMessageTakesItsStampAsUtc) {
    ASSERT_TRUE(mXmpp->connect(credentials()));
    ASSERT_TRUE(waitForState(chat::xsConnected));
    peer();
    // A private message to the engine's full JID with a delay stamp, sent by the peer.
    peer().sendBody("engine@localhost/game", {{"type", "system"}, {"version", "1"}}, "note", "2017-03-05T10:20:30Z");
    chat::AbstractMessageResponse received;
    ASSERT_TRUE(pumpUntil([&] { return mXmpp->popMessage(received); }));
    EXPECT_STREQ(received.type, "system");
    EXPECT_STREQ(received.displayName, "system");
    EXPECT_STREQ(received.userJID, "system@localhost");
    EXPECT_STREQ(received.targetJID, "engine@localhost/game");
    EXPECT_STREQ(received.senderJID, "peer@localhost/phone");
    EXPECT_STREQ(received.messageBody.c_str(), "note");
    EXPECT_EQ(received.time, 1488709230);
}

}  // namespace
