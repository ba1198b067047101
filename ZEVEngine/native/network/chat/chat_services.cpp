/*
 * Sends the chat's two game-server requests, passes their answers to chat::onRequestFinished, and
 * reads the server clock and configuration. The handle is the request's pointer cast to an
 * integer: the send functions return it, cancelRequest casts it back, and the finished event
 * carries the same value, which lets the chat match an answer to its request. With ZEV_TEST_HOOKS
 * defined, an installed sender takes over requests and cancellations, and an overridden setting
 * wins over the configuration.
 */
#include "ZEVEngine/native/network/chat/chat_services.h"

#include <cstdlib>
#include <map>
#include <string>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/network_host.h"
#include "ZEVEngine/native/network/chat/chat.h"

namespace chat::services {
namespace {

#ifdef ZEV_TEST_HOOKS
testing::RequestSender* gRequestSender = nullptr;
std::map<std::string, std::string> gSettings;
#endif

RequestHandle send(const char* action, const char* key, const char* value) {
    KeyValues args;
    // A null or empty value leaves the argument out altogether, so credentials asked for without a
    // country carry no "country" key.
    if (value && *value) addKeyValue(args, key, value);
    return reinterpret_cast<RequestHandle>(GSProtocol::makeRequest(action, args, GSProtocol::getDefaultQueue()));
}

// The setting's element in the configuration "config" (dotted path); a null element while none is loaded.
plist::Elem findConfigSetting(const char* key) {
    plist::Element* configuration = network_host::configuration();
    return configuration ? plist::Elem(configuration).getElemByPath(key) : plist::Elem();
}

}  // namespace

RequestHandle requestCredentials(const char* country) {
#ifdef ZEV_TEST_HOOKS
    if (gRequestSender) return gRequestSender->credentials(country);
#endif
    return send("proto_gs_api/chat/get_credentials", "country", country);
}

RequestHandle requestHistory(const char* roomJid) {
#ifdef ZEV_TEST_HOOKS
    if (gRequestSender) return gRequestSender->history(roomJid);
#endif
    return send("proto_gs_api/chat/get_chat_history", "chat_jid", roomJid);
}

void cancelRequest(RequestHandle handle) {
#ifdef ZEV_TEST_HOOKS
    if (gRequestSender) return gRequestSender->cancel(handle);
#endif
    GSProtocol::cancelRequest(reinterpret_cast<GSRequest*>(handle));
}

void onRequestFinishedEvent(unsigned char eventId, void* data) {
    if (eventId != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto* response = static_cast<const GSProtocol::Response*>(data);
    // Any status other than sCompleted arrives as completed == false, so the chat does not learn
    // which kind of failure it was.
    chat::onRequestFinished(reinterpret_cast<RequestHandle>(response->request),
                            response->status == GSProtocol::Response::sCompleted, plist::Elem(response->info));
}

int32_t serverTimeNow() { return static_cast<int32_t>(GSProtocol::getServerTimeCurrent()); }

int32_t getSettingInt(const char* key, int32_t def) {
#ifdef ZEV_TEST_HOOKS
    // Base 0 lets the text choose its radix: "0x10" gives 16 and "010" gives 8.
    if (auto found = gSettings.find(key); found != gSettings.end())
        return static_cast<int32_t>(strtol(found->second.c_str(), nullptr, 0));
#endif
    return findConfigSetting(key).getInt(def);
}

float getSettingFloat(const char* key, float def) {
#ifdef ZEV_TEST_HOOKS
    if (auto found = gSettings.find(key); found != gSettings.end()) return strtof(found->second.c_str(), nullptr);
#endif
    return findConfigSetting(key).getFloat(def);
}

const char* getSettingString(const char* key, const char* def) {
    // One buffer per thread serves all keys, so a second call overwrites the text returned by the
    // first; copy it before asking again.
    static thread_local std::string text;
#ifdef ZEV_TEST_HOOKS
    if (auto found = gSettings.find(key); found != gSettings.end()) {
        text = found->second;
        return text.c_str();
    }
#endif
    // A null def becomes empty text here, which keeps the result from ever being null.
    text = findConfigSetting(key).getString(def ? def : "");
    return text.c_str();
}

}  // namespace chat::services

#ifdef ZEV_TEST_HOOKS
namespace chat::services::testing {

void setRequestSender(RequestSender* sender) { gRequestSender = sender; }
void setSetting(const char* key, const char* value) { gSettings[key] = value; }
void clearSettings() { gSettings.clear(); }

}  // namespace chat::services::testing
#endif
