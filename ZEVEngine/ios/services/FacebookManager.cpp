/*
 * Carries out login, logout and link sharing through the social SDK, one at a time, and reports
 * purchases. The hooks of the first three go through accept, which records the operation and its
 * callback in file-level state; then the instance's method runs, and login and share get the SDK's
 * answers in lambdas or delegate methods. The outcome ends in onResult, directly or through
 * onError, and is dropped there when its operation is no longer the waiting one. gReady decides
 * whether a waiting operation may be replaced: accept clears it, and onActivate or a result sets
 * it.
 */
#include "ZEVEngine/ios/services/FacebookManager.h"

#include "ZEVEngine/ios/services/plist_dictionary.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

FacebookManager* gInstance = nullptr;
FacebookManager::Operation gOperation = FacebookManager::opNone;
bool gReady = false;
platform::SocialResultCallback gCallback = nullptr;
platform::SocialLogoutCallback gLogoutCallback = nullptr;

// The bytes are freed as soon as the callback returns, so a receiver must copy what it keeps.
// Without a dictionary it gets null and length 0.
void deliver(bool success, const socialsdk::Dictionary* dictionary, platform::SocialResultCallback callback,
             platform::SocialLogoutCallback logoutCallback) {
    if (logoutCallback) logoutCallback(success);
    if (!callback) return;
    uint32_t length = 0;
    uint8_t* bytes = dictionary ? services::writeDictionary(*dictionary, &length) : nullptr;
    callback(success, bytes, length);
    zev_free(bytes);
}

// The waiting operation's result: its callback is taken and cleared before it is called.
void onResult(FacebookManager::Operation operation, bool success, const socialsdk::Dictionary* dictionary) {
    // A late answer to a replaced operation ends here: a login result that arrives while a share
    // waits compares opLogin with opShare.
    if (operation != gOperation) return;
    const platform::SocialResultCallback callback = gCallback;
    const platform::SocialLogoutCallback logoutCallback = gLogoutCallback;
    gCallback = nullptr;
    gLogoutCallback = nullptr;
    // The state is free again before deliver runs, so the callback itself may start the next
    // operation.
    gOperation = FacebookManager::opNone;
    gReady = true;
    deliver(success, dictionary, callback, logoutCallback);
}

// Fails whatever operation waits and ends the session, so a cancelled share also logs the player
// out.
void onError(const std::string& text) {
    ZEV_LOG_ERROR("Facebook error: %s\n", text.c_str());
    if (gInstance) gInstance->closeSession();
    const socialsdk::Dictionary failure{{"error", text}};
    onResult(gOperation, false, &failure);
}

// A new operation is accepted when none waits or when the application came back since; a replaced one fails.
bool accept(FacebookManager::Operation operation, platform::SocialResultCallback callback,
            platform::SocialLogoutCallback logoutCallback) {
    // An accepted login clears gReady, so a share asked for right then is refused; after
    // onActivate the share replaces the login, whose callback gets false.
    if (!gInstance || (gOperation != FacebookManager::opNone && !gReady)) return false;
    if (gOperation != FacebookManager::opNone) {
        const socialsdk::Dictionary failure{{"error", "Replaced by a newer request"}};
        onResult(gOperation, false, &failure);
    }
    gCallback = callback;
    gLogoutCallback = logoutCallback;
    gOperation = operation;
    gReady = false;
    return true;
}

bool loginHook(platform::SocialResultCallback callback) { return FacebookManager::acceptLogin(callback); }
bool logoutHook(platform::SocialLogoutCallback callback) { return FacebookManager::acceptLogout(callback); }
bool shareHook(const char* link, const char* message, platform::SocialResultCallback callback) {
    return FacebookManager::acceptShare(link, message, callback);
}
void logPurchaseHook(const char* itemName, double price, const char*) {
    if (gInstance && itemName) gInstance->logPurchase(price, itemName);
}

void installHooks(bool install) {
    platform::setFacebookLoginCallback(install ? &loginHook : nullptr);
    platform::setFacebookLogoutCallback(install ? &logoutHook : nullptr);
    platform::setFacebookShareCallback(install ? &shareHook : nullptr);
    platform::setFacebookLogPurchaseCallback(install ? &logPurchaseHook : nullptr);
}

bool contains(const std::vector<std::string>& list, const char* text) {
    for (const std::string& entry : list) {
        if (entry == text) return true;
    }
    return false;
}

}  // namespace

FacebookManager::FacebookManager(socialsdk::SocialSdk& sdk) : mSdk(sdk) {
    ZEV_ASSERT(gInstance == nullptr);
    // Set before the hooks are installed, because they reach the manager through it.
    gInstance = this;
    installHooks(true);
    gReady = true;
    mSdk.applicationDidFinishLaunching();
}

FacebookManager::~FacebookManager() {
    closeSession();
    installHooks(false);
    if (gInstance == this) gInstance = nullptr;
    // This state lives outside the object, so it is reset by hand; otherwise the next instance
    // would find an old operation waiting.
    gOperation = opNone;
    gCallback = nullptr;
    gLogoutCallback = nullptr;
}

FacebookManager* FacebookManager::get() { return gInstance; }

FacebookManager::Operation FacebookManager::getOperation() { return gOperation; }

void FacebookManager::closeSession() { mSdk.logOut(); }

void FacebookManager::onActivate() {
    gReady = true;
    mSdk.activateApp();
}

bool FacebookManager::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
    return mSdk.openURL(url, sourceApplication);
}

void FacebookManager::logPurchase(double price, const char* itemName) { mSdk.logPurchase(price, "USD", itemName ? itemName : ""); }

// True means accepted, not successful: the outcome comes through the callback. accept has made
// sure that gInstance is set.
bool FacebookManager::acceptLogin(platform::SocialResultCallback callback) {
    if (!accept(opLogin, callback, nullptr)) return false;
    gInstance->login();
    return true;
}

bool FacebookManager::acceptLogout(platform::SocialLogoutCallback callback) {
    if (!accept(opLogout, nullptr, callback)) return false;
    gInstance->logout();
    return true;
}

bool FacebookManager::acceptShare(const char* link, const char* message, platform::SocialResultCallback callback) {
    // The link is tested before accept, so a share without one is refused without replacing a
    // waiting operation.
    if (!link || !*link || !accept(opShare, callback, nullptr)) return false;
    gInstance->share(link, message ? message : "");
    return true;
}

void FacebookManager::login() {
    closeSession();
    mSdk.logInWithReadPermissions({"public_profile", "email"}, [this](const socialsdk::LoginResult* result,
                                                                       const std::string* error) {
        if (error) {
            onError(*error);
            return;
        }
        if (!result || result->cancelled) {
            onError("Login cancelled by user");
            return;
        }
        // Copied, because the profile answer still needs the token after this lambda has returned,
        // and result is only a pointer argument.
        const socialsdk::AccessToken token = result->token;
        // Zero while the new request starts, so an answer to an earlier one does not pass the test
        // in onProfile.
        mPendingRequest = 0;
        mPendingRequest = mSdk.startGraphRequest(
            "me", {{"fields", "id,name,email,gender"}},
            [this, token](socialsdk::GraphRequestId request, const socialsdk::Dictionary* profile,
                          const std::string* graphError) { onProfile(request, profile, graphError, token); });
    });
}

void FacebookManager::onProfile(socialsdk::GraphRequestId request, const socialsdk::Dictionary* result,
                                const std::string* error, const socialsdk::AccessToken& token) {
    if (request != mPendingRequest) return;
    mPendingRequest = 0;
    if (error || !result) {
        onError(error ? *error : "No profile");
        return;
    }
    auto field = [result](const char* key) {
        const auto found = result->find(key);
        return found == result->end() ? std::string() : found->second;
    };
    std::string email = field("email");
    if (email.empty()) {
        ZEV_LOG_WARNING("Facebook result: 'email' field is nil!\n");
        // Without an e-mail one is formed from the user id and the configured domain, joined by an
        // at sign. With no domain set it stays empty, and the login still succeeds.
        const std::string domain = settings::get(settings::siSocialMailDomain);
        if (!domain.empty()) email = token.userId + "@" + domain;
    }
    const socialsdk::Dictionary login{{"token", token.tokenString},
                                      {"name", field("name")},
                                      {"id", token.userId},
                                      {"email", email},
                                      {"sex", field("gender")}};
    onResult(opLogin, true, &login);
}

// Waits for no answer from the SDK, so the callback has already run when acceptLogout returns.
void FacebookManager::logout() {
    closeSession();
    onResult(opLogout, true, nullptr);
}

// Asks for the publish permission, checks that it was granted, since a login can succeed without
// it, and starts the share. After that the result comes through the sharer methods.
void FacebookManager::share(const std::string& link, const std::string& message) {
    mSdk.logInWithPublishPermissions({"publish_actions"}, [this, link, message](const socialsdk::LoginResult* result,
                                                                                 const std::string* error) {
        if (error) {
            onError(*error);
        } else if (!result || result->cancelled) {
            onError("Login for share cancelled by user");
        } else if (!contains(result->grantedPermissions, "publish_actions")) {
            onError("Permission request cancelled by user");
        } else if (!mSdk.shareLink(link, message, this)) {
            onError("The share call failed to start");
        }
    });
}

// The SDK's postId becomes post_id. A completion without it counts as a failure with no dictionary
// and, unlike onError, leaves the session open.
void FacebookManager::sharerDidComplete(const socialsdk::Dictionary& results) {
    const auto postId = results.find("postId");
    if (postId == results.end()) {
        onResult(opShare, false, nullptr);
        return;
    }
    const socialsdk::Dictionary shared{{"post_id", postId->second}};
    onResult(opShare, true, &shared);
}

void FacebookManager::sharerDidFail(const std::string& error) { onError(error); }

void FacebookManager::sharerDidCancel() { onError("Sharing cancelled by user"); }
