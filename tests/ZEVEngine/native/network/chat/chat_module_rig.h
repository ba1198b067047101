#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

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

// The chat module against Prosody. Requests go to a stand-in that records them; the test answers them with
// what the game server sends.
class ChatModuleTest : public ChatServerRig, public chat::services::testing::RequestSender {
protected:
    static constexpr uint32_t kKey = 0x0BADC0DE;
    static constexpr const char* kSystemJid = "other@localhost/bot";

    struct Request {
        std::string path;
        std::string argument;
        chat::services::RequestHandle handle;
    };
    struct Event {
        int id;
        chat::AbstractMessageResponse message;
        int room = -1;
    };

    ChatModuleTest() : ChatServerRig("plist::init") {}

    void SetUp() override {
        ChatServerRig::SetUp();
        using chat::services::testing::setSetting;
        setSetting("network.chat_host", "127.0.0.1");
        setSetting("network.chat_ca_file", mCa->caFilePath().c_str());
        setSetting("network.chat_payload_key", std::to_string(kKey).c_str());
        setSetting("network.chat_reconnect_on_error_timeout", "1");
        chat::services::testing::setRequestSender(this);
        events.listen({EVENT_CHAT_MESSAGE_RECEIVED, EVENT_CHAT_CONNECTION_RESULT, EVENT_CHAT_DISCONNECTED,
                       EVENT_CHAT_ROOM_HISTORY},
                      &copyEvent);
        chat::init("42", "Engine", true);
    }
    void TearDown() override {
        chat::shutdown();
        // The transport's thread ends after release.
        pumpFor(std::chrono::milliseconds(50));
        chat::services::testing::setRequestSender(nullptr);
        chat::services::testing::clearSettings();
        ChatServerRig::TearDown();
    }

    chat::services::RequestHandle credentials(const char* country) override {
        mRequests.push_back({"proto_gs_api/chat/get_credentials", country ? country : "", ++mNextHandle});
        return mNextHandle;
    }
    chat::services::RequestHandle history(const char* roomJid) override {
        mRequests.push_back({"proto_gs_api/chat/get_chat_history", roomJid, ++mNextHandle});
        return mNextHandle;
    }
    void cancel(chat::services::RequestHandle handle) override { chat::onRequestFinished(handle, false, {}); }

    const Request* lastRequest(const std::string& path) const {
        for (auto it = mRequests.rbegin(); it != mRequests.rend(); ++it) {
            if (it->path == path) return &*it;
        }
        return nullptr;
    }
    size_t countRequests(const std::string& path) const {
        size_t n = 0;
        for (const Request& r : mRequests) n += r.path == path;
        return n;
    }

    // The game server's credentials answer for the engine's account.
    void answerCredentials(const char* password = "engine-pass") {
        const Request* request = lastRequest("proto_gs_api/chat/get_credentials");
        ASSERT_NE(request, nullptr);
        plist::Elem answer(plist::createElement(plist::tDict, "data", nullptr));
        answer.addString("web_socket_connection_url", "unused");
        answer.addString("jid", "engine@localhost/game");
        answer.addString("password", password);
        answer.addString("group_chat_domain", "conference.localhost");
        answer.addString("client_domain", "localhost");
        answer.addInt("custom_port", mProsody->port());
        answer.addString("system_chat", kSystemJid);
        answer.addString("global_chat", "global@conference.localhost");
        chat::onRequestFinished(request->handle, true, answer);
        plist::releaseElement(answer.get());
    }

    // One history entry: body attributes (without "@"), the text and the timestamp.
    struct HistoryEntry {
        std::map<std::string, std::string> attributes;
        std::string text;
        std::string utcTimestamp;
    };
    void answerHistory(const std::string& roomJid, const std::vector<HistoryEntry>& entries) {
        const Request* request = nullptr;
        for (const Request& r : mRequests) {
            if (r.path == "proto_gs_api/chat/get_chat_history" && r.argument == roomJid) request = &r;
        }
        ASSERT_NE(request, nullptr);
        plist::Elem answer(plist::createElement(plist::tArray, "data", nullptr));
        for (const HistoryEntry& entry : entries) {
            plist::Elem body = answer.addDict("").addDict("body");
            for (const auto& [name, value] : entry.attributes) body.addString(("@" + name).c_str(), value.c_str());
            body.addString("@utc_timestamp", entry.utcTimestamp.c_str());
            body.addString("#text", entry.text.c_str());
        }
        chat::onRequestFinished(request->handle, true, answer);
        plist::releaseElement(answer.get());
    }

    // The body attributes and text another game client sends, signed and scrambled with its own fields.
    static std::map<std::string, std::string> signedBody(const std::string& userId, const std::string& userJid,
                                                         const std::string& name, const std::string& text,
                                                         std::string* payloadBase64) {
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
        ASSERT_TRUE(chat::connect("DE"));
        answerCredentials();
        ASSERT_TRUE(pumpUntil([] { return chat::isConnected(); }));
    }

    // The recorded events of the number, valid until the next event is recorded.
    std::vector<const Event*> eventsOf(int id) const {
        std::vector<const Event*> found;
        for (const support::EventRecorder::Entry& entry : events.entries()) {
            if (entry.event == id) found.push_back(std::any_cast<Event>(&entry.data));
        }
        return found;
    }

    std::vector<Request> mRequests;
    chat::services::RequestHandle mNextHandle = 0;

private:
    static std::any copyEvent(unsigned char id, void* data) {
        Event e{id, {}, -1};
        if (id == EVENT_CHAT_MESSAGE_RECEIVED) e.message = *static_cast<chat::AbstractMessageResponse*>(data);
        if (id == EVENT_CHAT_ROOM_HISTORY) e.room = static_cast<int>(reinterpret_cast<intptr_t>(data));
        return e;
    }
};
