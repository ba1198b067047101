#pragma once

#include <optional>

#include "frameworks/GameKit/game_kit.h"

namespace gamekit {

// A local player that tests script: whether a sign-in needs the screen, how the screen ends, a sign-in made in
// another application, the friends list (or none), and the Game Center screen.
class ScriptedLocalPlayer final : public LocalPlayer {
public:
    void setExists(bool exists) { mExists = exists; }
    void setIdentity(const std::string& alias, const std::string& playerId);
    // The sign-in screen ends: signed in, or with the error (2 cancelled, 16 unsupported, ...).
    void finishSignIn(const Error* error);
    // Signed in (or out) somewhere else: the state changes without telling the handler.
    void setAuthenticatedElsewhere(bool authenticated) { mAuthenticated = authenticated; }
    void setFriends(std::optional<std::vector<std::string>> friendIds) { mFriends = std::move(friendIds); }
    // The player closes the Game Center screen.
    void closeGameCenterScreen();

    bool signInScreenShown() const { return mSignInShown; }
    bool gameCenterScreenShown() const { return static_cast<bool>(mScreenFinished); }
    ScreenState screenState() const { return mScreenState; }
    const std::vector<std::pair<int64_t, std::string>>& scores() const { return mScores; }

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

private:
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
};

}  // namespace gamekit
