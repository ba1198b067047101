#include "frameworks/GameKit/scripted_game_kit.h"

namespace gamekit {

void ScriptedLocalPlayer::setIdentity(const std::string& alias, const std::string& playerId) {
    mAlias = alias;
    mPlayerId = playerId;
}

void ScriptedLocalPlayer::finishSignIn(const Error* error) {
    mSignInShown = false;
    mAuthenticated = error == nullptr;
    if (mHandler) mHandler(false, error);
}

void ScriptedLocalPlayer::closeGameCenterScreen() {
    std::function<void()> finished = mScreenFinished;
    if (finished) finished();
}

void ScriptedLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    mHandler = std::move(handler);
    // Signed in already: the framework only remembers the handler.
    if (mHandler && !mAuthenticated) mHandler(true, nullptr);
}

void ScriptedLocalPlayer::loadFriends(FriendsHandler handler) {
    if (handler) handler(mFriends ? &*mFriends : nullptr, nullptr);
}

void ScriptedLocalPlayer::reportScore(int64_t score, const std::string& leaderboardId, ErrorHandler handler) {
    mScores.emplace_back(score, leaderboardId);
    if (handler) handler(nullptr);
}

void ScriptedLocalPlayer::presentGameCenterScreen(ScreenState state, std::function<void()> onFinished) {
    mScreenState = state;
    mScreenFinished = std::move(onFinished);
}

}  // namespace gamekit
