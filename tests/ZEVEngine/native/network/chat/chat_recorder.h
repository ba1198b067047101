#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "tests/support/event_recorder.h"

// What the chat asks of the game server and what it posts: requests go to this stand-in, which records them,
// and the test answers them with what the game server sends; the chat's events are copied as they are posted.
class ChatRecorder : public chat::services::testing::RequestSender {
public:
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
    // One history entry: body attributes (without "@"), the text and the timestamp.
    struct HistoryEntry {
        std::map<std::string, std::string> attributes;
        std::string text;
        std::string utcTimestamp;
    };

    static constexpr const char* kSystemJid = "other@localhost/bot";

    // Records the chat's events 110 to 113 into events.
    static void listen(support::EventRecorder& events) {
        events.listen({EVENT_CHAT_MESSAGE_RECEIVED, EVENT_CHAT_CONNECTION_RESULT, EVENT_CHAT_DISCONNECTED,
                       EVENT_CHAT_ROOM_HISTORY},
                      &copyEvent);
    }
    // The recorded events of the number, valid until the next event is recorded.
    static std::vector<const Event*> eventsOf(const support::EventRecorder& events, int id) {
        std::vector<const Event*> found;
        for (const support::EventRecorder::Entry& entry : events.entries()) {
            if (entry.event == id) found.push_back(std::any_cast<Event>(&entry.data));
        }
        return found;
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

    // The game server's credentials answer for the engine's account; false when none was asked for.
    bool answerCredentialsFor(int port, const char* password) {
        const Request* request = lastRequest("proto_gs_api/chat/get_credentials");
        if (!request) return false;
        plist::Elem answer(plist::createElement(plist::tDict, "data", nullptr));
        answer.addString("web_socket_connection_url", "unused");
        answer.addString("jid", "engine@localhost/game");
        answer.addString("password", password);
        answer.addString("group_chat_domain", "conference.localhost");
        answer.addString("client_domain", "localhost");
        answer.addInt("custom_port", port);
        answer.addString("system_chat", kSystemJid);
        answer.addString("global_chat", "global@conference.localhost");
        chat::onRequestFinished(request->handle, true, answer);
        plist::releaseElement(answer.get());
        return true;
    }

    // Answers the room's last history request; false when none was asked for.
    bool answerHistory(const std::string& roomJid, const std::vector<HistoryEntry>& entries) {
        const Request* request = nullptr;
        for (const Request& r : mRequests) {
            if (r.path == "proto_gs_api/chat/get_chat_history" && r.argument == roomJid) request = &r;
        }
        if (!request) return false;
        plist::Elem answer(plist::createElement(plist::tArray, "data", nullptr));
        for (const HistoryEntry& entry : entries) {
            plist::Elem body = answer.addDict("").addDict("body");
            for (const auto& [name, value] : entry.attributes) body.addString(("@" + name).c_str(), value.c_str());
            body.addString("@utc_timestamp", entry.utcTimestamp.c_str());
            body.addString("#text", entry.text.c_str());
        }
        chat::onRequestFinished(request->handle, true, answer);
        plist::releaseElement(answer.get());
        return true;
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
