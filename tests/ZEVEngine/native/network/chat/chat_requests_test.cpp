// The chat module's credentials and history travel through the real request layer to the test game server.
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "tests/ZEVEngine/native/network/chat/chat_server_rig.h"
#include "tests/ZEVEngine/native/network/gs_rig.h"
#include "tests/support/game_server/game_server.h"

namespace {

// These actions are also the request paths on the test server, where find looks for them with a
// leading slash.
constexpr const char* kCredentialsAction = "proto_gs_api/chat/get_credentials";
constexpr const char* kHistoryAction = "proto_gs_api/chat/get_chat_history";

std::string plistText(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

// Unlike a fixture that registers its own request sender, this one leaves chat on the engine's
// request layer, so its requests travel over HTTP to mServer, while the chat connection itself
// goes to Prosody.
class ChatRequestsTest : public ChatServerRig {
protected:
    void SetUp() override {
        ChatServerRig::SetUp();
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        // The server starts first because its address is needed for the settings, and the settings
        // are written before the engine starts through GSProtocol::init. Both URL settings get the
        // same address, so a request reaches this server whichever one it uses.
        ASSERT_TRUE(mServer.start());
        settings::set(settings::siGameServerUrl, mServer.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, mServer.url(false).c_str());
        ASSERT_TRUE(startThrough("GSProtocol::init"));
        account_new::_setAuthenticatedID("ACC-42");
        using chat::services::testing::setSetting;
        setSetting("network.chat_host", "127.0.0.1");
        setSetting("network.chat_ca_file", mCa->caFilePath().c_str());
        chat::init("42", "Engine", true);
    }
    // Undoes SetUp from the top: chat shuts down and gets 50 ms of pumping, then the engine is
    // stopped back to task::init, and only after that the game server stops.
    void TearDown() override {
        chat::shutdown();
        pumpFor(std::chrono::milliseconds(50));
        chat::services::testing::clearSettings();
        stopAfter("task::init");
        mServer.stop();
        account_new::testing::clearId();
        settings::resetAll();
        ChatServerRig::TearDown();
    }

    void answerCredentials() {
        // The port is the one Prosody is listening on, so the credentials lead the engine to the
        // running chat server. History is an empty array, which is enough for a room to become
        // ready.
        mServer.setAnswer(kCredentialsAction,
                          support::GameServer::success(plistText(
                              "<dict><key>client_domain</key><string>localhost</string>"
                              "<key>custom_port</key><integer>" + std::to_string(mProsody->port()) + "</integer>"
                              "<key>global_chat</key><string>global@conference.localhost</string>"
                              "<key>group_chat_domain</key><string>conference.localhost</string>"
                              "<key>jid</key><string>engine@localhost/game</string>"
                              "<key>password</key><string>engine-pass</string>"
                              "<key>system_chat</key><string>system@localhost</string>"
                              "<key>web_socket_connection_url</key><string>unused</string></dict>")));
        mServer.setAnswer(kHistoryAction, support::GameServer::success(plistText("<array/>")));
    }

    // Returns the first matching request as a pointer into mSeen. Every call refills mSeen, so a
    // pointer from an earlier call must not be used after the next one.
    const support::RecordedRequest* find(const std::string& action) {
        mSeen = mServer.requests();
        for (const auto& request : mSeen) {
            if (request.path == "/" + action) return &request;
        }
        return nullptr;
    }

    support::GameServer mServer{support::GameServerOptions{}};
    std::vector<support::RecordedRequest> mSeen;
};

TEST_F(ChatRequestsTest, CredentialsAndHistoryComeFromTheGameServer) {
    answerCredentials();
    // The room is set before connecting, so one wait can cover both the login and the room
    // becoming ready.
    ASSERT_TRUE(chat::setChatRoom(kRoom, 0, true));
    ASSERT_TRUE(chat::connect("DE"));
    ASSERT_TRUE(pumpUntil([] { return chat::isConnected() && chat::isRoomReady(0); }));
    EXPECT_FALSE(chat::hasConnectionError());
    EXPECT_STREQ(chat::getGlobalChatJID(), "global@conference.localhost");

    const support::RecordedRequest* credentials = find(kCredentialsAction);
    ASSERT_NE(credentials, nullptr);
    // All checks on this request come before the next find, which replaces the list it points
    // into.
    EXPECT_TRUE(credentials->signatureValid);
    EXPECT_EQ(credentials->arg("country").value_or(""), "DE");
    const support::RecordedRequest* history = find(kHistoryAction);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->arg("chat_jid").value_or(""), kRoom);
}

TEST_F(ChatRequestsTest, AFailedCredentialsRequestIsAReportedConnectionError) {
    mServer.setAnswer(kCredentialsAction, support::GameServer::failure(500, "internal", "no chat today"));
    // connect still returns true because the request was sent. The server's failure arrives later,
    // so the error has to be waited for.
    ASSERT_TRUE(chat::connect("DE"));
    ASSERT_TRUE(pumpUntil([] { return chat::hasConnectionError(); }));
    EXPECT_FALSE(chat::isConnected());
}

}  // namespace
