#pragma once

#include <cstdint>

// What the chat uses of the game-server request layer, the server clock and the configuration "config",
// gathered here so that each is reached from one place.
namespace chat::services {

// Handle of a pending game-server request; 0 is none.
using RequestHandle = uint32_t;

// "proto_gs_api/chat/get_credentials" with "country" when one is given; 0 when it cannot be made.
RequestHandle requestCredentials(const char* country);
// "proto_gs_api/chat/get_chat_history" with "chat_jid"; 0 when it cannot be made.
RequestHandle requestHistory(const char* roomJid);
// The cancellation is delivered at once as a cancelled answer (chat::onRequestFinished).
void cancelRequest(RequestHandle handle);

// Seconds since 1970 by the server's clock.
int32_t serverTimeNow();

// "network.chat_*" settings of the configuration "config"; def when the key is absent.
int32_t getSettingInt(const char* key, int32_t def);
float getSettingFloat(const char* key, float def);
// The text lives until the next call.
const char* getSettingString(const char* key, const char* def);

}  // namespace chat::services

#ifdef ZEV_TEST_HOOKS
namespace chat::services::testing {

// Stands in for the request layer in tests; answers come back through chat::onRequestFinished.
class RequestSender {
public:
    virtual RequestHandle credentials(const char* country) = 0;
    virtual RequestHandle history(const char* roomJid) = 0;
    virtual void cancel(RequestHandle handle) = 0;

protected:
    ~RequestSender() = default;
};
void setRequestSender(RequestSender* sender);
// Overrides a setting until clearSettings.
void setSetting(const char* key, const char* value);
void clearSettings();

}  // namespace chat::services::testing
#endif
