#pragma once

#include <string>

#include "ZEVEngine/native/core/platform.h"
#include "frameworks/SocialSDK/social_sdk.h"

// The platform side of the social network: login with the public profile and e-mail, logout, link sharing
// and purchase reports. One operation waits at a time; its one callback receives the result as an XML
// property list of a dictionary ({"error": text} on failure). A waiting operation whose result never came
// (the player left for another application) may be replaced after the next activation: its callback then
// fails once. One instance, which installs the social hooks.
class FacebookManager final : private socialsdk::ShareDelegate {
public:
    enum Operation : int32_t {
        opLogin = 0,
        opLogout,
        opShare,
        opNone,
    };

    explicit FacebookManager(socialsdk::SocialSdk& sdk);
    ~FacebookManager();
    FacebookManager(const FacebookManager&) = delete;
    FacebookManager& operator=(const FacebookManager&) = delete;

    static FacebookManager* get();
    static Operation getOperation();

    void closeSession();
    void onActivate();
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication);
    void logPurchase(double price, const char* itemName);

    // Hooks 28 to 30: false when refused (the callback is then never called).
    static bool acceptLogin(platform::SocialResultCallback callback);
    static bool acceptLogout(platform::SocialLogoutCallback callback);
    static bool acceptShare(const char* link, const char* message, platform::SocialResultCallback callback);

private:
    void login();
    void logout();
    void share(const std::string& link, const std::string& message);
    void onProfile(socialsdk::GraphRequestId request, const socialsdk::Dictionary* result, const std::string* error,
                   const socialsdk::AccessToken& token);

    void sharerDidComplete(const socialsdk::Dictionary& results) override;
    void sharerDidFail(const std::string& error) override;
    void sharerDidCancel() override;

    socialsdk::SocialSdk& mSdk;
    socialsdk::GraphRequestId mPendingRequest = 0;
};
