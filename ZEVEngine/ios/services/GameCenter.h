#pragma once

#include <string>

#include "ZEVEngine/native/core/platform.h"
#include "frameworks/GameKit/game_kit.h"

// The platform side of Game Center: the local player's sign-in, reported to the engine through the status
// callback, the player's name and id, friends, scores and the Game Center screens. One instance;
// setupCallbacks installs its hooks while the engine starts.
class GameCenter final {
public:
    explicit GameCenter(gamekit::LocalPlayer& player);
    ~GameCenter();
    GameCenter(const GameCenter&) = delete;
    GameCenter& operator=(const GameCenter&) = delete;

    static GameCenter* get();
    static void setupCallbacks();

    bool isSupported() const { return mSupported; }
    // Starts the sign-in; the outcome reaches the status callback.
    bool login();
    // Reports a logout; the player stays signed in to the platform.
    bool logout();
    std::string getPlayerName() const;
    std::string getPlayerId() const;
    // The application became active: a sign-in state changed elsewhere is reported.
    void onActivate();
    void onDeactivate() {}

    bool getFriends(platform::GameCenterFriendsCallback callback);
    bool showAchievementsUI() { return showScreen(gamekit::ssAchievements); }
    bool showLeaderboardsUI() { return showScreen(gamekit::ssLeaderboards); }
    bool submitScore(int64_t score, const char* leaderboardId);

private:
    void report(bool loggedIn, bool cancelled);
    void onAuthenticate(bool presentSignIn, const gamekit::Error* error);
    bool showScreen(gamekit::ScreenState state);

    gamekit::LocalPlayer& mPlayer;
    bool mSupported;
    bool mLoggedIn = false;
    bool mScreenShown = false;
    platform::GameCenterFriendsCallback mGetFriendsCompleteCallback = nullptr;
};
