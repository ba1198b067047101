/*
 * Lets a test play the network's side of the SDK interface: the overrides record their arguments
 * and park handlers, the scripting methods end what is parked, and the accessors show what was
 * recorded. Launching has no effect and openURL accepts every URL. Nothing here locks, so the
 * calls belong on one thread.
 */
#pragma once

#include "frameworks/SocialSDK/social_sdk.h"

namespace socialsdk {

// An SDK that tests script: how the waiting login, profile request and share end. It remembers what it was
// asked for.
class ScriptedSocialSdk final : public SocialSdk {
public:
    // The waiting login ends; false when none waits.
    bool finishLogin(const LoginResult& result);
    bool failLogin(const std::string& error);
    bool answerGraph(const Dictionary& result);
    bool failGraph(const std::string& error);
    // False makes shareLink refuse at once, leaving the previous link and delegate as they were.
    void setShareStarts(bool starts) { mShareStarts = starts; }
    bool completeShare(const Dictionary& results);
    bool cancelShare();

    int32_t logOuts() const { return mLogOuts; }
    int32_t activations() const { return mActivations; }
    // From the latest login, whether for reading or publishing; both write the same list.
    const std::vector<std::string>& lastPermissions() const { return mPermissions; }
    const Dictionary& lastGraphParameters() const { return mGraphParameters; }
    const std::string& lastSharedLink() const { return mSharedLink; }
    const std::vector<std::string>& purchases() const { return mPurchases; }

    void applicationDidFinishLaunching() override {}
    bool openURL(const std::string&, const std::string&) override { return true; }
    void activateApp() override { ++mActivations; }
    void logPurchase(double price, const std::string& currency, const std::string& contentId) override;
    void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) override;
    void logInWithPublishPermissions(const std::vector<std::string>& permissions, LoginHandler handler) override;
    void logOut() override { ++mLogOuts; }
    GraphRequestId startGraphRequest(const std::string& path, const Dictionary& parameters, GraphHandler handler) override;
    bool shareLink(const std::string& url, const std::string& message, ShareDelegate* delegate) override;

private:
    LoginHandler mLogin;
    GraphHandler mGraph;
    // The latest request's id, kept for the answer to pass back; 0 until one starts, since ids
    // begin at 1.
    GraphRequestId mGraphRequest = 0;
    GraphRequestId mNextGraph = 1;
    // Not owned: the delegate must live until the share ends or another replaces it.
    ShareDelegate* mShare = nullptr;
    bool mShareStarts = true;
    int32_t mLogOuts = 0;
    int32_t mActivations = 0;
    std::vector<std::string> mPermissions;
    Dictionary mGraphParameters;
    std::string mSharedLink;
    std::vector<std::string> mPurchases;
};

}  // namespace socialsdk
