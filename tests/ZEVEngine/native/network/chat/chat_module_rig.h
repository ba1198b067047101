/*
 * Runs the chat module against a real Prosody server while the fixture itself plays the game
 * server. ChatRecorder is the request sender, so chat's credentials and history requests are
 * recorded here and wait until a test answers them. A test therefore connects first, answers the
 * credentials, pumps until chat is connected, and only then answers history or exchanges messages.
 * Events posted by chat are copied into the rig's recorder for later checks.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/ZEVEngine/native/network/chat/chat_recorder.h"
#include "tests/ZEVEngine/native/network/chat/chat_server_rig.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "ZEVEngine/native/tools/encoding/base64.h"

inline std::string toBase64(const std::string& bytes) {
    std::string out(base64::getEncodedLength(static_cast<uint32_t>(bytes.size())) + 1, '\0');
    out.resize(base64::encode(bytes.data(), static_cast<uint32_t>(bytes.size()), out.data(),
                              static_cast<uint32_t>(out.size())));
    return out;
}

// The chat module against Prosody, with the game server's requests and the chat's events recorded.
class ChatModuleTest : public ChatServerRig, public ChatRecorder {
protected:
    static constexpr uint32_t kKey = 0x0BADC0DE;

    ChatModuleTest() : ChatServerRig("plist::init") {}

    void SetUp() override {
        ChatServerRig::SetUp();
        using chat::services::testing::setSetting;
        setSetting("network.chat_host", "127.0.0.1");
        setSetting("network.chat_ca_file", mCa->caFilePath().c_str());
        // Settings are texts, so the key is written in decimal: 0x0BADC0DE becomes "195936478". It
        // must equal the key signedBody uses, or the engine would refuse the peer's messages.
        setSetting("network.chat_payload_key", std::to_string(kKey).c_str());
        setSetting("network.chat_reconnect_on_error_timeout", "1");
        chat::services::testing::setRequestSender(this);
        ChatRecorder::listen(events);
        chat::init("42", "Engine", true);
    }
    void TearDown() override {
        chat::shutdown();
        // The transport's thread ends after release.
        pumpFor(std::chrono::milliseconds(50));
        // The sender is this fixture, so it is unregistered before the object goes away, and only
        // after chat has shut down.
        chat::services::testing::setRequestSender(nullptr);
        chat::services::testing::clearSettings();
        ChatServerRig::TearDown();
    }

    // The game server's credentials answer for the engine's account on the running server.
    void answerCredentials(const char* password = "engine-pass") {
        // Needs an earlier chat::connect, since the answer goes to the last recorded credentials
        // request. A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(answerCredentialsFor(mProsody->port(), password));
    }
    void answerHistory(const std::string& roomJid, const std::vector<HistoryEntry>& entries) {
        ASSERT_TRUE(ChatRecorder::answerHistory(roomJid, entries));
    }

    // The body attributes and text another game client sends, signed and scrambled with its own fields.
    static std::map<std::string, std::string> signedBody(const std::string& userId, const std::string& userJid,
                                                         const std::string& name, const std::string& text,
                                                         std::string* payloadBase64) {
        // The payload is bound to the user id and display name given here. The returned attributes
        // repeat the same values because the receiver checks the payload against them; changing
        // either afterwards makes the message invalid.
        uint32_t length = 0;
        uint8_t* payload = chat::encryptMessage(userId.c_str(), userJid.c_str(), name.c_str(), text.c_str(), kKey,
                                                &length);
        *payloadBase64 = toBase64(std::string(reinterpret_cast<char*>(payload), length));
        zev_free(payload);
        return {{"type", "chat"},         {"userId", userId},
                {"_userJID", userJid},    {"displayName", name},
                {"displayName_base64", toBase64(name)}, {"version", "1"},
                {"encode", "base64"}};
    }

    // Connects the engine through the credentials answer and waits for event 111.
    void connectEngine() {
        // connect only files the credentials request. The answer then supplies the port and login,
        // and pumping lets the connection complete.
        ASSERT_TRUE(chat::connect("DE"));
        answerCredentials();
        ASSERT_TRUE(pumpUntil([] { return chat::isConnected(); }));
    }

    std::vector<const Event*> eventsOf(int id) const { return ChatRecorder::eventsOf(events, id); }
};
