#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "frameworks/GameKit/game_kit.h"

// The platform side of Game Center: the local player's sign-in, reported to the engine through the status
// callback, the player's name and id, friends and friend requests, achievements, scores, saved games and the
// Game Center screens. One instance; setupCallbacks installs its hooks while the engine starts.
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
    // Shows the friend request composer; the callback is called once when it closes.
    bool inviteFriends(const std::vector<std::string>& playerIds, platform::GameCenterResultCallback callback);
    bool loadAchievements(platform::GameCenterAchievementsCallback callback);
    // Reports the progress of a loaded achievement; the callback gets the outcome (false for one not loaded).
    bool updateAchievementProgress(const std::string& achievementId, double percent,
                                   platform::GameCenterResultCallback callback);
    bool saveGame(const std::vector<uint8_t>& data, const std::string& name, platform::GameCenterSaveCallback callback);
    bool loadGame(const std::string& name, platform::GameCenterLoadCallback callback);

private:
    void report(bool loggedIn, bool cancelled);
    void onAuthenticate(bool presentSignIn, const gamekit::Error* error);
    bool showScreen(gamekit::ScreenState state);
    void onAchievementsLoaded(const std::vector<gamekit::Achievement>* achievements, const gamekit::Error* error);
    void onDescriptionsLoaded(const std::vector<gamekit::AchievementDescription>* descriptions,
                              const gamekit::Error* error);
    // Checks shared by saving and loading; logs why the operation on the name is refused.
    bool canUseSavedGames(const char* operation, const std::string& name) const;
    void onSaved(const gamekit::SavedGame& savedGame);
    // Loads the latest saved game of the name from the fetched list and resolves its conflicts.
    void loadFetched(const std::string& name, platform::GameCenterLoadCallback callback);
    void resolveConflicts(const std::string& name, const std::vector<gamekit::SavedGame>& conflicting,
                          const std::vector<uint8_t>& data);

    gamekit::LocalPlayer& mPlayer;
    bool mSupported;
    bool mLoggedIn = false;
    bool mScreenShown = false;
    platform::GameCenterFriendsCallback mGetFriendsCompleteCallback = nullptr;
    platform::GameCenterResultCallback mInviteFriendsCompleteCallback = nullptr;
    platform::GameCenterAchievementsCallback mLoadAchievementsCompleteCallback = nullptr;
    std::map<std::string, gamekit::Achievement> mAchievements;
    std::optional<std::vector<gamekit::SavedGame>> mSavedGames;  // fetched once
};
