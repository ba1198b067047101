/*
 * Keeps at most one login, one graph request and one share waiting, and ends each when the test
 * calls the matching method. The starting methods store the handler or delegate with what was
 * asked; the ending ones take it out, clear the slot and call it, or return false when the slot is
 * empty. A start while another waits replaces it, and the earlier handler is dropped uncalled.
 */
#include "frameworks/SocialSDK/scripted_social_sdk.h"

#include <cstdio>

namespace socialsdk {

bool ScriptedSocialSdk::finishLogin(const LoginResult& result) {
    // Taken out before the call, so that a handler which starts another login fills an empty slot
    // that nothing clears afterwards.
    LoginHandler handler = std::move(mLogin);
    mLogin = nullptr;
    if (!handler) return false;
    handler(&result, nullptr);
    return true;
}

bool ScriptedSocialSdk::failLogin(const std::string& error) {
    LoginHandler handler = std::move(mLogin);
    mLogin = nullptr;
    if (!handler) return false;
    handler(nullptr, &error);
    return true;
}

bool ScriptedSocialSdk::answerGraph(const Dictionary& result) {
    GraphHandler handler = std::move(mGraph);
    mGraph = nullptr;
    if (!handler) return false;
    // The id is passed by value, so a request started inside the handler cannot change it.
    handler(mGraphRequest, &result, nullptr);
    return true;
}

bool ScriptedSocialSdk::failGraph(const std::string& error) {
    GraphHandler handler = std::move(mGraph);
    mGraph = nullptr;
    if (!handler) return false;
    handler(mGraphRequest, nullptr, &error);
    return true;
}

bool ScriptedSocialSdk::completeShare(const Dictionary& results) {
    ShareDelegate* delegate = mShare;
    mShare = nullptr;
    if (!delegate) return false;
    delegate->sharerDidComplete(results);
    return true;
}

bool ScriptedSocialSdk::cancelShare() {
    ShareDelegate* delegate = mShare;
    mShare = nullptr;
    if (!delegate) return false;
    delegate->sharerDidCancel();
    return true;
}

void ScriptedSocialSdk::logPurchase(double price, const std::string& currency, const std::string& contentId) {
    char text[64];
    // Always two decimals: content "gems", price 4.5 and currency "USD" are kept as "gems 4.50
    // USD".
    std::snprintf(text, sizeof(text), "%.2f", price);
    mPurchases.push_back(contentId + " " + text + " " + currency);
}

void ScriptedSocialSdk::logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) {
    mPermissions = permissions;
    mLogin = std::move(handler);
}

void ScriptedSocialSdk::logInWithPublishPermissions(const std::vector<std::string>& permissions, LoginHandler handler) {
    mPermissions = permissions;
    mLogin = std::move(handler);
}

GraphRequestId ScriptedSocialSdk::startGraphRequest(const std::string&, const Dictionary& parameters,
                                                    GraphHandler handler) {
    mGraphParameters = parameters;
    mGraph = std::move(handler);
    mGraphRequest = mNextGraph++;
    return mGraphRequest;
}

bool ScriptedSocialSdk::shareLink(const std::string& url, const std::string&, ShareDelegate* delegate) {
    if (!mShareStarts) return false;
    mSharedLink = url;
    mShare = delegate;
    return true;
}

}  // namespace socialsdk
