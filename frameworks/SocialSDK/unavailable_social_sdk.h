/*
 * Stands in for the SDK where there is none: notifications of launch, activation, purchase and
 * log-out do nothing, while logins and graph requests fail through their handlers.
 */
#pragma once

#include "frameworks/SocialSDK/social_sdk.h"

namespace socialsdk {

// The SDK of a platform without the social network: every login, request and share fails at once.
class UnavailableSocialSdk final : public SocialSdk {
public:
    static constexpr const char* kUnavailable = "The social network is not available on this platform";

    void applicationDidFinishLaunching() override {}
    bool openURL(const std::string&, const std::string&) override { return false; }
    void activateApp() override {}
    void logPurchase(double, const std::string&, const std::string&) override {}
    // The handler runs inside this call, so a caller must have its own state ready before logging
    // in.
    void logInWithReadPermissions(const std::vector<std::string>&, LoginHandler handler) override { fail(handler); }
    void logInWithPublishPermissions(const std::vector<std::string>&, LoginHandler handler) override { fail(handler); }
    void logOut() override {}
    GraphRequestId startGraphRequest(const std::string&, const Dictionary&, GraphHandler handler) override;
    // The false result is the only sign of failure; the delegate is not called.
    bool shareLink(const std::string&, const std::string&, ShareDelegate*) override { return false; }

private:
    static void fail(const LoginHandler& handler);
};

}  // namespace socialsdk
