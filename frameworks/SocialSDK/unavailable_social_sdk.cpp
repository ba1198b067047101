/*
 * Reports the fixed error text to login and graph handlers before the starting call returns.
 */
#include "frameworks/SocialSDK/unavailable_social_sdk.h"

namespace socialsdk {

void UnavailableSocialSdk::fail(const LoginHandler& handler) {
    const std::string error = kUnavailable;
    if (handler) handler(nullptr, &error);
}

GraphRequestId UnavailableSocialSdk::startGraphRequest(const std::string&, const Dictionary&, GraphHandler handler) {
    // A named string, because the handler takes its address.
    const std::string error = kUnavailable;
    if (handler) handler(0, nullptr, &error);
    return 0;
}

}  // namespace socialsdk
