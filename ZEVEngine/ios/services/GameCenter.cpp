/*
 * Connects the engine's Game Center hooks to the platform's local player: login state, friends,
 * achievements, scores and saved games. The hooks find the object through gInstance and answer
 * false or empty without one. A request returns whether it was accepted, and a completion lambda
 * passes the result to the caller's callback. Friends, invitations and achievements keep that
 * callback in a member, which also refuses a second request meanwhile. Loaded achievements and the
 * fetched list of saved games stay in memory: progress updates look up the former, loads search
 * the latter and saves extend it.
 */
#include "ZEVEngine/ios/services/GameCenter.h"

#include <algorithm>
#include <vector>

#include "ZEVEngine/ios/services/record_text.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// The longest friend identifier passed on, and the room of all of them joined with "|".
constexpr size_t kMaxFriendIdLength = 30;
constexpr size_t kMaxFriendsTextLength = 1023;
constexpr size_t kMaxPlayerIdLength = 126;
constexpr uint32_t kMaxSavedGameNameLength = 126;

GameCenter* gInstance = nullptr;
// Kept outside the object, so the engine can set it before an instance exists.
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

bool inviteFriendsHook(const char* const* playerIds, int32_t count, platform::GameCenterResultCallback callback) {
    std::vector<std::string> ids;
    // Null and empty identifiers are skipped, and a null array gives an empty list, which
    // inviteFriends refuses.
    for (int32_t i = 0; playerIds && i < count; ++i) {
        if (playerIds[i] && *playerIds[i]) ids.emplace_back(playerIds[i]);
    }
    return gInstance && gInstance->inviteFriends(ids, callback);
}

bool loadAchievementsHook(platform::GameCenterAchievementsCallback callback) {
    return gInstance && gInstance->loadAchievements(callback);
}

bool updateAchievementProgressHook(const char* achievementId, double percent, platform::GameCenterResultCallback callback) {
    return gInstance && achievementId && gInstance->updateAchievementProgress(achievementId, percent, callback);
}

bool saveGameHook(const void* data, uint32_t size, const char* name, platform::GameCenterSaveCallback callback) {
    // Null data is accepted only with size 0, which saves an empty game.
    if (!gInstance || !name || (!data && size > 0)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return gInstance->saveGame(std::vector<uint8_t>(bytes, bytes + size), name, callback);
}

bool loadGameHook(const char* name, platform::GameCenterLoadCallback callback) {
    return gInstance && name && gInstance->loadGame(name, callback);
}

bool getPlayerNameHook(platform::DeviceText& name) {
    const std::string text = gInstance ? gInstance->getPlayerName() : "";
    name.assign(text.c_str(), services::prefixLength(text, 255));
    return !name.empty();
}

// The identifier is passed whole or not at all, because a shortened one would no longer identify
// the player. 126 ASCII characters pass; 127, or a single byte above 0x7f, give an empty text and
// false.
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

// The authentication handler and the closing lambdas of both screens capture this, so open screens
// are taken down and the handler is removed before the object goes.
GameCenter::~GameCenter() {
    if (mScreenShown) mPlayer.dismissGameCenterScreen();
    if (mInviteFriendsCompleteCallback) mPlayer.dismissFriendRequest();
    mPlayer.setAuthenticateHandler(nullptr);
    if (gInstance == this) gInstance = nullptr;
}

GameCenter* GameCenter::get() { return gInstance; }

void GameCenter::setupCallbacks() {
    platform::setGameCenterSetStatusCallbackCallback(&setStatusCallbackHook);
    platform::setGameCenterIsSupportedCallback(&isSupportedHook);
    platform::setGameCenterLoginCallback(&loginHook);
    platform::setGameCenterLogoutCallback(&logoutHook);
    // Asks the player directly and not mLoggedIn, so the two can differ until onActivate brings
    // the flag in line.
    platform::setGameCenterIsLoggedInCallback([] { return gInstance && gInstance->mPlayer.isAuthenticated(); });
    platform::setGameCenterGetPlayerNameCallback(&getPlayerNameHook);
    platform::setGameCenterGetPlayerIdCallback(&getPlayerIdHook);
    platform::setGameCenterGetFriendsCallback(&getFriendsHook);
    platform::setGameCenterInviteFriendsCallback(&inviteFriendsHook);
    platform::setGameCenterLoadAchievementsCallback(&loadAchievementsHook);
    platform::setGameCenterUpdateAchievementProgressCallback(&updateAchievementProgressHook);
    platform::setGameCenterShowAchievementsUICallback(&showAchievementsUIHook);
    platform::setGameCenterSubmitScoreCallback(&submitScoreHook);
    platform::setGameCenterShowLeaderboardsUICallback(&showLeaderboardsUIHook);
    platform::setGameCenterSaveGameCallback(&saveGameHook);
    platform::setGameCenterLoadGameCallback(&loadGameHook);
}

void GameCenter::report(bool loggedIn, bool cancelled) {
    if (gStatusCallback) gStatusCallback(loggedIn, cancelled);
}

bool GameCenter::login() {
    const bool alreadyIn = mLoggedIn;
    mPlayer.setAuthenticateHandler(
        [this](bool presentSignIn, const gamekit::Error* error) { onAuthenticate(presentSignIn, error); });
    // A player already logged in gets the status again even if the new handler is not called at
    // once. mLoggedIn is tested a second time, because a handler that did run at once may have
    // cleared it.
    if (alreadyIn && mLoggedIn) report(true, false);
    return true;
}

void GameCenter::onAuthenticate(bool presentSignIn, const gamekit::Error* error) {
    // Signing in is not finished yet, so no status is reported; the handler is called again with
    // the outcome.
    if (presentSignIn) {
        mPlayer.presentSignIn();
        return;
    }
    bool cancelled = false;
    mLoggedIn = mPlayer.isAuthenticated() && !error;
    if (!mLoggedIn && error) {
        ZEV_LOG_ERROR("GameCenter login failed with error: '%s'\n", error->description.c_str());
        if (error->code == gamekit::kErrorNotSupported) mSupported = false;
        // Told apart from other errors, so the engine can distinguish a player who declined from a
        // login that went wrong.
        cancelled = error->code == gamekit::kErrorCancelled;
    }
    report(mLoggedIn, cancelled);
}

// Game Center gives applications no way to sign a player out, so only the status is reported;
// mLoggedIn stays as it is.
bool GameCenter::logout() {
    report(false, false);
    return true;
}

std::string GameCenter::getPlayerName() const { return mLoggedIn ? mPlayer.alias() : ""; }

std::string GameCenter::getPlayerId() const { return mLoggedIn ? mPlayer.playerId() : ""; }

// The player may sign in or out in the system settings while the application is away. The change
// is found here and reported once, because mLoggedIn then matches again.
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
            // The separator counts from the second identifier on: 33 identifiers of 30 characters
            // take 30 + 32 * 31 = 1022 of 1023, and a 34th is left out. Skipping instead of
            // stopping lets a shorter one later in the list still fit.
            const size_t needed = id.size() + (ids.empty() ? 0 : 1);
            if (id.size() > kMaxFriendIdLength || joined + needed > kMaxFriendsTextLength) continue;
            joined += needed;
            // Points into the framework's list, so the receiver must copy the identifiers it
            // keeps.
            ids.push_back(id.c_str());
        }
        // No list at all answers an empty one, so the request does not stay pending for the rest of the run.
        const platform::GameCenterFriendsCallback done = mGetFriendsCompleteCallback;
        // Cleared before the call, so the callback may ask for the friends again.
        mGetFriendsCompleteCallback = nullptr;
        done(ids.empty() ? nullptr : ids.data(), static_cast<int32_t>(ids.size()));
    });
    return true;
}

// Shows one screen at a time, achievements or leaderboards. The flag falls when the screen is
// closed, and only then can the next be shown.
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
    // Copied, because the answer may come after the caller's text is gone.
    const std::string board = leaderboardId;
    mPlayer.reportScore(score, board, [board](const gamekit::Error* error) {
        if (error) {
            ZEV_LOG_ERROR("Fail to submit score to leaderboard '%s'! Error is %s\n", board.c_str(),
                          error->description.c_str());
        }
    });
    return true;
}

// Opens the request screen for the given players. The callback gets true when the screen closes,
// which does not tell whether a request was sent.
bool GameCenter::inviteFriends(const std::vector<std::string>& playerIds, platform::GameCenterResultCallback callback) {
    if (!mSupported || playerIds.empty() || !callback || mInviteFriendsCompleteCallback) return false;
    mInviteFriendsCompleteCallback = callback;
    mPlayer.presentFriendRequest(playerIds, [this] {
        mPlayer.dismissFriendRequest();
        const platform::GameCenterResultCallback done = mInviteFriendsCompleteCallback;
        mInviteFriendsCompleteCallback = nullptr;
        if (done) done(true);
    });
    return true;
}

// Works in two steps, progress first and descriptions second; the callback stays in its member
// through both, so a second load is refused until the end. The stored achievements are emptied at
// once, and until the load fills them updateAchievementProgress finds nothing.
bool GameCenter::loadAchievements(platform::GameCenterAchievementsCallback callback) {
    if (!callback || mLoadAchievementsCompleteCallback || !mPlayer.isAuthenticated()) return false;
    mLoadAchievementsCompleteCallback = callback;
    mAchievements.clear();
    mPlayer.loadAchievements([this](const std::vector<gamekit::Achievement>* achievements, const gamekit::Error* error) {
        onAchievementsLoaded(achievements, error);
    });
    return true;
}

void GameCenter::onAchievementsLoaded(const std::vector<gamekit::Achievement>* achievements,
                                      const gamekit::Error* error) {
    if (error) {
        ZEV_LOG_ERROR("Fail to load achievements, error is '%s'\n", error->description.c_str());
        const platform::GameCenterAchievementsCallback done = mLoadAchievementsCompleteCallback;
        mLoadAchievementsCompleteCallback = nullptr;
        // No null test is needed, since loadAchievements refuses a null callback.
        done(false, nullptr, 0);
        return;
    }
    for (size_t i = 0; achievements && i < achievements->size(); ++i) {
        mAchievements[(*achievements)[i].identifier] = (*achievements)[i];
    }
    mPlayer.loadAchievementDescriptions(
        [this](const std::vector<gamekit::AchievementDescription>* descriptions, const gamekit::Error* error) {
            onDescriptionsLoaded(descriptions, error);
        });
}

void GameCenter::onDescriptionsLoaded(const std::vector<gamekit::AchievementDescription>* descriptions,
                                      const gamekit::Error* error) {
    if (error) ZEV_LOG_ERROR("Fail to load achievement descriptions, error is '%s'\n", error->description.c_str());
    const platform::GameCenterAchievementsCallback done = mLoadAchievementsCompleteCallback;
    mLoadAchievementsCompleteCallback = nullptr;
    if (!descriptions) {
        done(false, nullptr, 0);
        return;
    }
    std::vector<platform::AchievementInfo> infos(descriptions->size());
    for (size_t i = 0; i < descriptions->size(); ++i) {
        const gamekit::AchievementDescription& description = (*descriptions)[i];
        // The descriptions decide what is listed. Game Center returns only achievements with
        // reported progress, so the others get an entry of 0 percent here: 10 descriptions with 3
        // in progress give 10 entries, 7 of them at 0. The new entries also let
        // updateAchievementProgress find them.
        const gamekit::Achievement& achievement =
            mAchievements.try_emplace(description.identifier, gamekit::Achievement{description.identifier, 0})
                .first->second;
        platform::AchievementInfo& info = infos[i];
        services::copyAscii(info.identifier, description.identifier);
        info.progress = achievement.percentComplete;
        info.completed = achievement.completed();
        info.hidden = description.hidden;
        services::copyUtf8(info.title, description.title);
        services::copyUtf8(info.description, description.unachievedDescription.empty()
                                                 ? description.achievedDescription
                                                 : description.unachievedDescription);
    }
    // infos is local, so the receiver must copy what it keeps.
    done(true, infos.data(), static_cast<int32_t>(infos.size()));
}

// An identifier that no load has brought in is answered with false through the callback, yet the
// method returns true, because the request has been answered. A finished loadAchievements must
// therefore come first.
bool GameCenter::updateAchievementProgress(const std::string& achievementId, double percent,
                                           platform::GameCenterResultCallback callback) {
    auto found = mAchievements.find(achievementId);
    if (found == mAchievements.end()) {
        if (callback) callback(false);
        return true;
    }
    found->second.percentComplete = percent;
    mPlayer.reportAchievement(found->second, [achievementId, callback](const gamekit::Error* error) {
        if (error) {
            ZEV_LOG_ERROR("Fail to update progress for achievement '%s', error is '%s'\n", achievementId.c_str(),
                          error->description.c_str());
        } else {
            ZEV_LOG_INFO("Successfully update progress for achievement '%s'\n", achievementId.c_str());
        }
        if (callback) callback(error == nullptr);
    });
    return true;
}

bool GameCenter::canUseSavedGames(const char* operation, const std::string& name) const {
    if (!mPlayer.canSaveGames()) {
        ZEV_LOG_ERROR("Fail to %s game progress with name '%s', because it's not supported!\n", operation,
                      name.c_str());
        return false;
    }
    if (!mPlayer.isAuthenticated()) {
        ZEV_LOG_ERROR("Fail to %s game progress with name '%s', because player is not logged in!\n", operation,
                      name.c_str());
        return false;
    }
    return true;
}

bool GameCenter::saveGame(const std::vector<uint8_t>& data, const std::string& name,
                          platform::GameCenterSaveCallback callback) {
    if (!canUseSavedGames("save", name)) return false;
    mPlayer.saveGameData(data, name, [this, name, callback](const gamekit::SavedGame* savedGame,
                                                            const gamekit::Error* error) {
        if (error || !savedGame) {
            ZEV_LOG_ERROR("Fail to save game progress with name '%s', error is '%s'\n", name.c_str(),
                          error ? error->description.c_str() : "");
        } else {
            ZEV_LOG_INFO("Successfully save game progress with name '%s'\n", name.c_str());
            onSaved(*savedGame);
        }
        if (!callback) return;
        const std::string savedName = savedGame && !error ? savedGame->name : name;
        // The first argument tells failure, the reverse of GameCenterResultCallback: true for an
        // error or a missing saved game. The name is the stored one after a success, else the one
        // asked for, limited to kMaxSavedGameNameLength.
        callback(error || !savedGame, savedName.substr(0, services::prefixLength(savedName, kMaxSavedGameNameLength)).c_str());
    });
    return true;
}

// A fetched list learns of the save, so a later load in this run finds it.
void GameCenter::onSaved(const gamekit::SavedGame& savedGame) {
    // Before the first fetch there is no list to extend. Starting one here would make loadGame
    // skip the fetch and miss games already stored.
    if (!mSavedGames) return;
    // Matched by identifier and not by name, because conflicting games share a name.
    auto same = std::find_if(mSavedGames->begin(), mSavedGames->end(),
                             [&](const gamekit::SavedGame& game) { return game.identifier == savedGame.identifier; });
    if (same != mSavedGames->end()) {
        *same = savedGame;
    } else {
        mSavedGames->push_back(savedGame);
    }
}

// The first successful fetch is kept, and later loads search that copy. When it holds no game of
// the name, the callback runs before this method returns.
bool GameCenter::loadGame(const std::string& name, platform::GameCenterLoadCallback callback) {
    if (!canUseSavedGames("load", name)) return false;
    if (mSavedGames) {
        loadFetched(name, callback);
        return true;
    }
    mPlayer.fetchSavedGames([this, name, callback](const std::vector<gamekit::SavedGame>* savedGames,
                                                   const gamekit::Error* error) {
        if (error) {
            // Not kept: the next load fetches again.
            ZEV_LOG_ERROR("Fail to load game progress with name '%s', error is '%s'\n", name.c_str(),
                          error->description.c_str());
            if (callback) callback(nullptr, 0, name.c_str());
            return;
        }
        ZEV_LOG_INFO("Successfully fetched saved games for load game with name '%s'\n", name.c_str());
        // A null list without an error counts as fetched and empty, so the next load does not
        // fetch again.
        mSavedGames = savedGames ? *savedGames : std::vector<gamekit::SavedGame>{};
        loadFetched(name, callback);
    });
    return true;
}

// Picks the newest of the games with this name, loads its data and, when there were several, has
// the conflict resolved with that data.
void GameCenter::loadFetched(const std::string& name, platform::GameCenterLoadCallback callback) {
    std::vector<gamekit::SavedGame> named;
    for (const gamekit::SavedGame& game : *mSavedGames) {
        if (game.name == name) named.push_back(game);
    }
    if (named.empty()) {
        if (!mSavedGames->empty()) {
            ZEV_LOG_ERROR("Fail to load game progress with name '%s', because saved game no found!\n", name.c_str());
        }
        if (callback) callback(nullptr, 0, name.c_str());
        return;
    }
    // named is not empty here, so max_element gives a real element. Dates 10, 30 and 20 pick 30;
    // of equal dates the first is taken.
    const gamekit::SavedGame latest = *std::max_element(
        named.begin(), named.end(),
        [](const gamekit::SavedGame& a, const gamekit::SavedGame& b) { return a.modificationDate < b.modificationDate; });
    mPlayer.loadGameData(latest, [this, name, named, callback](const std::vector<uint8_t>* data,
                                                               const gamekit::Error* error) {
        const bool loaded = data && !error;
        if (loaded) {
            ZEV_LOG_INFO("Successfully load saved game data with name '%s'\n", name.c_str());
        } else {
            ZEV_LOG_ERROR("Fail to load game data with name '%s', error is '%s'\n", name.c_str(),
                          error ? error->description.c_str() : "");
        }
        // Copied: resolving may replace the framework's buffer.
        const std::vector<uint8_t> bytes = loaded ? *data : std::vector<uint8_t>{};
        if (named.size() > 1) {
            ZEV_LOG_INFO("There are conflicts while loading game progress with name '%s', try to resolve...\n",
                         name.c_str());
            if (!mPlayer.isAuthenticated()) {
                ZEV_LOG_ERROR("Fail to resolve conflicts while loading game progress with name '%s', because player "
                              "is not logged in...\n",
                              name.c_str());
            } else if (loaded) {
                // Only data that arrived replaces the conflicting games; resolving with nothing would erase them.
                resolveConflicts(name, named, bytes);
            }
        }
        // Failure gives null and 0. The bytes are a local copy, valid only during the call, and do
        // not depend on how resolving a conflict ends.
        if (callback) callback(loaded ? bytes.data() : nullptr, static_cast<uint32_t>(bytes.size()), name.c_str());
    });
}

// Has the framework replace the conflicting games with data, then brings the kept list in line. On
// an error the list stays as it was, so the next load of the name sees the conflict and tries
// again.
void GameCenter::resolveConflicts(const std::string& name, const std::vector<gamekit::SavedGame>& conflicting,
                                  const std::vector<uint8_t>& data) {
    mPlayer.resolveConflictingSavedGames(conflicting, data, [this, name, conflicting](
                                                               const std::vector<gamekit::SavedGame>* resolved,
                                                               const gamekit::Error* error) {
        if (error || !resolved) {
            ZEV_LOG_ERROR("Fail to resolve game data conflicts with name '%s', error is '%s'\n", name.c_str(),
                          error ? error->description.c_str() : "");
            return;
        }
        ZEV_LOG_INFO("Successfully resolve saved game data conflicts with name '%s'\n", name.c_str());
        if (!mSavedGames) return;
        // Old entries go by identifier before the resolved ones are added: with A and B in
        // conflict and C as the result, {A, B, X} becomes {X, C}. The other order would delete a
        // resolved game that keeps an old identifier.
        for (const gamekit::SavedGame& old : conflicting) {
            mSavedGames->erase(std::remove_if(mSavedGames->begin(), mSavedGames->end(),
                                              [&](const gamekit::SavedGame& g) { return g.identifier == old.identifier; }),
                               mSavedGames->end());
        }
        mSavedGames->insert(mSavedGames->end(), resolved->begin(), resolved->end());
    });
}
