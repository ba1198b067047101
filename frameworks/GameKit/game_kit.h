#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game-network framework as the Game Center service uses it: the local player, its sign-in, friends,
// scores and the Game Center screen. Every handler is called on the main thread.
namespace gamekit {

constexpr int32_t kErrorCancelled = 2;
constexpr int32_t kErrorNotSupported = 16;

struct Error {
    int32_t code = 0;
    std::string description;
};

enum ScreenState : int32_t {
    ssLeaderboards = 0,
    ssAchievements = 1,
};

// Told that a sign-in screen should be shown (presentSignIn), or the outcome: error null when signed in.
using AuthenticateHandler = std::function<void(bool presentSignIn, const Error* error)>;
// The friends' identifiers, or null when the framework returned no list.
using FriendsHandler = std::function<void(const std::vector<std::string>* friendIds, const Error* error)>;
using ErrorHandler = std::function<void(const Error* error)>;

class LocalPlayer {
public:
    virtual ~LocalPlayer() = default;

    // A local player object exists: the framework is there on this device.
    virtual bool exists() const = 0;
    virtual bool isAuthenticated() const = 0;
    // Installs the handler and starts the sign-in when the player is not signed in.
    virtual void setAuthenticateHandler(AuthenticateHandler handler) = 0;
    virtual void presentSignIn() = 0;
    virtual std::string alias() const = 0;
    virtual std::string playerId() const = 0;
    virtual void loadFriends(FriendsHandler handler) = 0;
    virtual void reportScore(int64_t score, const std::string& leaderboardId, ErrorHandler handler) = 0;
    // Shows the Game Center screen; onFinished when the player closes it.
    virtual void presentGameCenterScreen(ScreenState state, std::function<void()> onFinished) = 0;
    virtual void dismissGameCenterScreen() = 0;
};

}  // namespace gamekit
