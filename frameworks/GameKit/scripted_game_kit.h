#pragma once

#include <map>
#include <optional>

#include "frameworks/GameKit/game_kit.h"

namespace gamekit {

// A local player that tests script: whether a sign-in needs the screen, how the screen ends, a sign-in made in
// another application, the friends list (or none), the Game Center screen and friend request composer, the
// achievements and their descriptions, the saved games (made on other devices too), and the error of the next
// call of an operation. Every handler is called before the call returns.
class ScriptedLocalPlayer final : public LocalPlayer {
public:
    enum Operation : int32_t {
        opLoadAchievements = 0,
        opLoadDescriptions,
        opReportAchievement,
        opFetchSavedGames,
        opSaveGame,
        opLoadGameData,
        opResolveConflicts,
        numOperations,
    };

    void setExists(bool exists) { mExists = exists; }
    void setIdentity(const std::string& alias, const std::string& playerId);
    // The sign-in screen ends: signed in, or with the error (2 cancelled, 16 unsupported, ...).
    void finishSignIn(const Error* error);
    // Signed in (or out) somewhere else: the state changes without telling the handler.
    void setAuthenticatedElsewhere(bool authenticated) { mAuthenticated = authenticated; }
    void setFriends(std::optional<std::vector<std::string>> friendIds) { mFriends = std::move(friendIds); }
    // The player closes the Game Center screen.
    void closeGameCenterScreen();
    // The player sends or cancels the friend request.
    void closeFriendRequest();
    void setAchievements(std::vector<Achievement> achievements) { mAchievements = std::move(achievements); }
    // None: the framework returns no list.
    void setAchievementDescriptions(std::optional<std::vector<AchievementDescription>> descriptions) {
        mDescriptions = std::move(descriptions);
    }
    void setCanSaveGames(bool can) { mCanSaveGames = can; }
    // A saved game stored by another device.
    SavedGame addSavedGame(const std::string& name, int64_t modificationDate, const std::vector<uint8_t>& data);
    // The next call of the operation fails with the error.
    void failNext(Operation operation, const Error& error) { mFailures[operation] = error; }

    bool signInScreenShown() const { return mSignInShown; }
    bool gameCenterScreenShown() const { return static_cast<bool>(mScreenFinished); }
    ScreenState screenState() const { return mScreenState; }
    const std::vector<std::pair<int64_t, std::string>>& scores() const { return mScores; }
    bool friendRequestShown() const { return static_cast<bool>(mFriendRequestFinished); }
    const std::vector<std::string>& friendRequestRecipients() const { return mRecipients; }
    const std::vector<Achievement>& reportedAchievements() const { return mReported; }
    // The saved games stored now, and the data of one.
    std::vector<SavedGame> savedGames() const;
    std::vector<uint8_t> savedGameData(const std::string& identifier) const;
    int savedGameFetches() const { return mFetches; }

    bool exists() const override { return mExists; }
    bool isAuthenticated() const override { return mAuthenticated; }
    void setAuthenticateHandler(AuthenticateHandler handler) override;
    void presentSignIn() override { mSignInShown = true; }
    std::string alias() const override { return mAlias; }
    std::string playerId() const override { return mPlayerId; }
    void loadFriends(FriendsHandler handler) override;
    void reportScore(int64_t score, const std::string& leaderboardId, ErrorHandler handler) override;
    void presentGameCenterScreen(ScreenState state, std::function<void()> onFinished) override;
    void dismissGameCenterScreen() override { mScreenFinished = nullptr; }
    void presentFriendRequest(const std::vector<std::string>& recipients, std::function<void()> onFinished) override;
    void dismissFriendRequest() override { mFriendRequestFinished = nullptr; }
    void loadAchievements(AchievementsHandler handler) override;
    void loadAchievementDescriptions(DescriptionsHandler handler) override;
    void reportAchievement(const Achievement& achievement, ErrorHandler handler) override;
    bool canSaveGames() const override { return mCanSaveGames; }
    void fetchSavedGames(SavedGamesHandler handler) override;
    void saveGameData(const std::vector<uint8_t>& data, const std::string& name, SavedGameHandler handler) override;
    void loadGameData(const SavedGame& savedGame, DataHandler handler) override;
    void resolveConflictingSavedGames(const std::vector<SavedGame>& conflicting, const std::vector<uint8_t>& data,
                                      SavedGamesHandler handler) override;

private:
    struct StoredGame {
        SavedGame record;
        std::vector<uint8_t> data;
    };

    // The scripted failure of this call, taken once.
    std::optional<Error> takeFailure(Operation operation);
    SavedGame store(const std::string& name, int64_t modificationDate, const std::vector<uint8_t>& data);

    bool mExists = true;
    bool mAuthenticated = false;
    bool mSignInShown = false;
    std::string mAlias;
    std::string mPlayerId;
    AuthenticateHandler mHandler;
    std::optional<std::vector<std::string>> mFriends;
    std::function<void()> mScreenFinished;
    ScreenState mScreenState = ssLeaderboards;
    std::vector<std::pair<int64_t, std::string>> mScores;
    std::function<void()> mFriendRequestFinished;
    std::vector<std::string> mRecipients;
    std::vector<Achievement> mAchievements;
    std::optional<std::vector<AchievementDescription>> mDescriptions;
    std::vector<Achievement> mReported;
    bool mCanSaveGames = true;
    std::vector<StoredGame> mSaved;
    uint32_t mNextSavedGame = 1;
    int64_t mClock = 1000;  // modification date of the next save
    int mFetches = 0;
    std::map<Operation, Error> mFailures;
};

}  // namespace gamekit
