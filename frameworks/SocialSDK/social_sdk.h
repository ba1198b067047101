#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The social network's SDK as the social-network manager uses it: launch and URL hand-over, analytics, the
// login manager, profile requests and link sharing. Every handler and delegate call comes on the main thread.
namespace socialsdk {

using Dictionary = std::map<std::string, std::string>;
using GraphRequestId = uint64_t;

struct AccessToken {
    std::string tokenString;
    std::string userId;
};

struct LoginResult {
    bool cancelled = false;
    std::vector<std::string> grantedPermissions;
    AccessToken token;
};

// The result, or the error text (result null).
using LoginHandler = std::function<void(const LoginResult* result, const std::string* error)>;
using GraphHandler = std::function<void(GraphRequestId request, const Dictionary* result, const std::string* error)>;

class ShareDelegate {
public:
    virtual void sharerDidComplete(const Dictionary& results) = 0;
    virtual void sharerDidFail(const std::string& error) = 0;
    virtual void sharerDidCancel() = 0;

protected:
    ~ShareDelegate() = default;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    virtual void applicationDidFinishLaunching() = 0;
    virtual bool openURL(const std::string& url, const std::string& sourceApplication) = 0;
    virtual void activateApp() = 0;
    virtual void logPurchase(double price, const std::string& currency, const std::string& contentId) = 0;

    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) = 0;
    virtual void logInWithPublishPermissions(const std::vector<std::string>& permissions, LoginHandler handler) = 0;
    virtual void logOut() = 0;
    // Starts a request for the graph path; its handler hears of it later.
    virtual GraphRequestId startGraphRequest(const std::string& path, const Dictionary& parameters,
                                             GraphHandler handler) = 0;
    // Shares link content without a dialog; false when the share cannot start.
    virtual bool shareLink(const std::string& url, const std::string& message, ShareDelegate* delegate) = 0;
};

}  // namespace socialsdk
