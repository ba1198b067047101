#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game-network framework as the Game Center service uses it: the local player, its sign-in, friends,
// friend requests, achievements, scores, saved games and the Game Center screen. Every handler is called on the
// main thread.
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

struct Achievement {
    std::string identifier;
    double percentComplete = 0;

    bool completed() const { return percentComplete >= 100; }
};

struct AchievementDescription {
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
};

// A saved game's record; its data is loaded separately.
struct SavedGame {
    std::string identifier;
    std::string name;
    int64_t modificationDate = 0;  // seconds
};

// Told that a sign-in screen should be shown (presentSignIn), or the outcome: error null when signed in.
using AuthenticateHandler = std::function<void(bool presentSignIn, const Error* error)>;
// The friends' identifiers, or null when the framework returned no list.
using FriendsHandler = std::function<void(const std::vector<std::string>* friendIds, const Error* error)>;
using ErrorHandler = std::function<void(const Error* error)>;
// Lists are null when the framework returned none.
using AchievementsHandler = std::function<void(const std::vector<Achievement>* achievements, const Error* error)>;
using DescriptionsHandler =
    std::function<void(const std::vector<AchievementDescription>* descriptions, const Error* error)>;
using SavedGamesHandler = std::function<void(const std::vector<SavedGame>* savedGames, const Error* error)>;
using SavedGameHandler = std::function<void(const SavedGame* savedGame, const Error* error)>;
using DataHandler = std::function<void(const std::vector<uint8_t>* data, const Error* error)>;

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
    // Shows the friend request composer addressed to the players; onFinished when the player closes it.
    virtual void presentFriendRequest(const std::vector<std::string>& recipients, std::function<void()> onFinished) = 0;
    virtual void dismissFriendRequest() = 0;

    virtual void loadAchievements(AchievementsHandler handler) = 0;
    virtual void loadAchievementDescriptions(DescriptionsHandler handler) = 0;
    virtual void reportAchievement(const Achievement& achievement, ErrorHandler handler) = 0;

    // The player's account can keep saved games.
    virtual bool canSaveGames() const = 0;
    virtual void fetchSavedGames(SavedGamesHandler handler) = 0;
    virtual void saveGameData(const std::vector<uint8_t>& data, const std::string& name, SavedGameHandler handler) = 0;
    virtual void loadGameData(const SavedGame& savedGame, DataHandler handler) = 0;
    // Replaces the conflicting saved games by one holding the data; the handler gets the saved games left.
    virtual void resolveConflictingSavedGames(const std::vector<SavedGame>& conflicting, const std::vector<uint8_t>& data,
                                              SavedGamesHandler handler) = 0;
};

}  // namespace gamekit
