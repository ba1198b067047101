#include "network/chat/chat_services.h"

#include <cstdlib>
#include <map>
#include <string>

#include "tools/zev_time.h"

// Until the request layer and the configuration documents exist, requests cannot be made (handle 0),
// the server clock is the local wall clock and every setting answers its default.
namespace chat::services {
namespace {

#ifdef ZEV_TEST_HOOKS
testing::RequestSender* gRequestSender = nullptr;
std::map<std::string, std::string> gSettings;

const std::string* findSetting(const char* key) {
    auto found = gSettings.find(key);
    return found == gSettings.end() ? nullptr : &found->second;
}
#else
const std::string* findSetting(const char*) { return nullptr; }
#endif

}  // namespace

RequestHandle requestCredentials(const char* country) {
#ifdef ZEV_TEST_HOOKS
    if (gRequestSender) return gRequestSender->credentials(country);
#endif
    (void)country;
    return 0;
}

RequestHandle requestHistory(const char* roomJid) {
#ifdef ZEV_TEST_HOOKS
    if (gRequestSender) return gRequestSender->history(roomJid);
#endif
    (void)roomJid;
    return 0;
}

void cancelRequest(RequestHandle handle) {
#ifdef ZEV_TEST_HOOKS
    if (gRequestSender) gRequestSender->cancel(handle);
#endif
    (void)handle;
}

int32_t serverTimeNow() { return static_cast<int32_t>(zev_time::getSecondsSince1970()); }

int32_t getSettingInt(const char* key, int32_t def) {
    const std::string* value = findSetting(key);
    return value ? static_cast<int32_t>(strtol(value->c_str(), nullptr, 0)) : def;
}

float getSettingFloat(const char* key, float def) {
    const std::string* value = findSetting(key);
    return value ? strtof(value->c_str(), nullptr) : def;
}

const char* getSettingString(const char* key, const char* def) {
    static thread_local std::string text;
    const std::string* value = findSetting(key);
    text = value ? *value : (def ? def : "");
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
