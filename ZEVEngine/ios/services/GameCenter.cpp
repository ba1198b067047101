#include "ZEVEngine/ios/services/GameCenter.h"

#include <vector>

#include "ZEVEngine/ios/services/record_text.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// The longest friend identifier passed on, and the room of all of them joined with "|".
constexpr size_t kMaxFriendIdLength = 30;
constexpr size_t kMaxFriendsTextLength = 1023;
constexpr size_t kMaxPlayerIdLength = 126;

GameCenter* gInstance = nullptr;
platform::GameCenterStatusCallback gStatusCallback = nullptr;

void setStatusCallbackHook(platform::GameCenterStatusCallback callback) { gStatusCallback = callback; }
bool isSupportedHook() { return gInstance && gInstance->isSupported(); }
bool loginHook() { return gInstance && gInstance->login(); }
bool logoutHook() { return gInstance && gInstance->logout(); }
bool getFriendsHook(platform::GameCenterFriendsCallback callback) { return gInstance && gInstance->getFriends(callback); }
bool showAchievementsUIHook() { return gInstance && gInstance->showAchievementsUI(); }
bool showLeaderboardsUIHook() { return gInstance && gInstance->showLeaderboardsUI(); }
bool submitScoreHook(int64_t score, const char* leaderboardId) {
    return gInstance && gInstance->submitScore(score, leaderboardId);
}

bool getPlayerNameHook(platform::DeviceText& name) {
    const std::string text = gInstance ? gInstance->getPlayerName() : "";
    name.assign(text.c_str(), services::prefixLength(text, 255));
    return !name.empty();
}

bool getPlayerIdHook(platform::DeviceText& id) {
    const std::string text = gInstance ? gInstance->getPlayerId() : "";
    bool ascii = text.size() <= kMaxPlayerIdLength;
    for (unsigned char c : text) ascii &= c <= 0x7f;
    id = ascii ? text.c_str() : "";
    return !id.empty();
}

}  // namespace

GameCenter::GameCenter(gamekit::LocalPlayer& player) : mPlayer(player), mSupported(player.exists()) {
    ZEV_ASSERT(gInstance == nullptr);
    gInstance = this;
}

GameCenter::~GameCenter() {
    if (mScreenShown) mPlayer.dismissGameCenterScreen();
    mPlayer.setAuthenticateHandler(nullptr);
    if (gInstance == this) gInstance = nullptr;
}

GameCenter* GameCenter::get() { return gInstance; }

void GameCenter::setupCallbacks() {
    platform::setGameCenterSetStatusCallbackCallback(&setStatusCallbackHook);
    platform::setGameCenterIsSupportedCallback(&isSupportedHook);
    platform::setGameCenterLoginCallback(&loginHook);
    platform::setGameCenterLogoutCallback(&logoutHook);
    platform::setGameCenterIsLoggedInCallback([] { return gInstance && gInstance->mPlayer.isAuthenticated(); });
    platform::setGameCenterGetPlayerNameCallback(&getPlayerNameHook);
    platform::setGameCenterGetPlayerIdCallback(&getPlayerIdHook);
    platform::setGameCenterGetFriendsCallback(&getFriendsHook);
    platform::setGameCenterShowAchievementsUICallback(&showAchievementsUIHook);
    platform::setGameCenterSubmitScoreCallback(&submitScoreHook);
    platform::setGameCenterShowLeaderboardsUICallback(&showLeaderboardsUIHook);
}

void GameCenter::report(bool loggedIn, bool cancelled) {
    if (gStatusCallback) gStatusCallback(loggedIn, cancelled);
}

bool GameCenter::login() {
    const bool alreadyIn = mLoggedIn;
    mPlayer.setAuthenticateHandler(
        [this](bool presentSignIn, const gamekit::Error* error) { onAuthenticate(presentSignIn, error); });
    if (alreadyIn && mLoggedIn) report(true, false);
    return true;
}

void GameCenter::onAuthenticate(bool presentSignIn, const gamekit::Error* error) {
    if (presentSignIn) {
        mPlayer.presentSignIn();
        return;
    }
    bool cancelled = false;
    mLoggedIn = mPlayer.isAuthenticated() && !error;
    if (!mLoggedIn && error) {
        ZEV_LOG_ERROR("GameCenter login failed with error: '%s'\n", error->description.c_str());
        if (error->code == gamekit::kErrorNotSupported) mSupported = false;
        cancelled = error->code == gamekit::kErrorCancelled;
    }
    report(mLoggedIn, cancelled);
}

bool GameCenter::logout() {
    report(false, false);
    return true;
}

std::string GameCenter::getPlayerName() const { return mLoggedIn ? mPlayer.alias() : ""; }

std::string GameCenter::getPlayerId() const { return mLoggedIn ? mPlayer.playerId() : ""; }

void GameCenter::onActivate() {
    const bool authenticated = mPlayer.isAuthenticated();
    if (authenticated == mLoggedIn) return;
    mLoggedIn = authenticated;
    report(authenticated, false);
}

bool GameCenter::getFriends(platform::GameCenterFriendsCallback callback) {
    if (!callback || mGetFriendsCompleteCallback || !mPlayer.isAuthenticated()) return false;
    mGetFriendsCompleteCallback = callback;
    mPlayer.loadFriends([this](const std::vector<std::string>* friendIds, const gamekit::Error* error) {
        if (error) ZEV_LOG_ERROR("Fail to load friends, error is '%s'\n", error->description.c_str());
        std::vector<const char*> ids;
        size_t joined = 0;
        for (size_t i = 0; friendIds && i < friendIds->size(); ++i) {
            const std::string& id = (*friendIds)[i];
            const size_t needed = id.size() + (ids.empty() ? 0 : 1);
            if (id.size() > kMaxFriendIdLength || joined + needed > kMaxFriendsTextLength) continue;
            joined += needed;
            ids.push_back(id.c_str());
        }
        // No list at all answers an empty one, so the request does not stay pending for the rest of the run.
        const platform::GameCenterFriendsCallback done = mGetFriendsCompleteCallback;
        mGetFriendsCompleteCallback = nullptr;
        done(ids.empty() ? nullptr : ids.data(), static_cast<int32_t>(ids.size()));
    });
    return true;
}

bool GameCenter::showScreen(gamekit::ScreenState state) {
    if (mScreenShown) {
        ZEV_LOG_ERROR(state == gamekit::ssAchievements
                          ? "Fail to create GC vew controller for achievements, it's already exist!\n"
                          : "Fail to create GC vew controller for leaderboards, it's already exist!\n");
        return false;
    }
    mScreenShown = true;
    mPlayer.presentGameCenterScreen(state, [this] {
        mScreenShown = false;
        mPlayer.dismissGameCenterScreen();
    });
    return true;
}

bool GameCenter::submitScore(int64_t score, const char* leaderboardId) {
    if (!mPlayer.isAuthenticated() || !leaderboardId) return false;
    const std::string board = leaderboardId;
    mPlayer.reportScore(score, board, [board](const gamekit::Error* error) {
        if (error) {
            ZEV_LOG_ERROR("Fail to submit score to leaderboard '%s'! Error is %s\n", board.c_str(),
                          error->description.c_str());
        }
    });
    return true;
}
