/*
 * Simulates the local player in memory, with results prepared by the test. Requests call their
 * handlers before returning, while sign-in and the two presented screens stay open until a finish
 * or close method is called. A planned failure is taken by the next call of its operation and then
 * forgotten. Saved games live in one list shared by fetching, saving, loading and conflict
 * resolution.
 */
#include "frameworks/GameKit/scripted_game_kit.h"

#include <algorithm>

namespace gamekit {

void ScriptedLocalPlayer::setIdentity(const std::string& alias, const std::string& playerId) {
    mAlias = alias;
    mPlayerId = playerId;
}

// A null error means success. State is updated before the handler runs, so the handler already
// sees the outcome.
void ScriptedLocalPlayer::finishSignIn(const Error* error) {
    mSignInShown = false;
    mAuthenticated = error == nullptr;
    if (mHandler) mHandler(false, error);
}

void ScriptedLocalPlayer::closeGameCenterScreen() {
    // Calls a copy, so the callback may present another screen, which reassigns mScreenFinished,
    // without destroying the function being run.
    std::function<void()> finished = mScreenFinished;
    if (finished) finished();
}

void ScriptedLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    // Stored before the call below, which asks for the sign-in screen; the outcome follows through
    // the same handler from finishSignIn.
    mHandler = std::move(handler);
    // Signed in already: the framework only remembers the handler.
    if (mHandler && !mAuthenticated) mHandler(true, nullptr);
}

void ScriptedLocalPlayer::loadFriends(FriendsHandler handler) {
    // An unset list reaches the handler as null, which differs from a set but empty list of
    // friends.
    if (handler) handler(mFriends ? &*mFriends : nullptr, nullptr);
}

void ScriptedLocalPlayer::reportScore(int64_t score, const std::string& leaderboardId, ErrorHandler handler) {
    // Recorded even without a handler, and this operation has no planned failure.
    mScores.emplace_back(score, leaderboardId);
    if (handler) handler(nullptr);
}

void ScriptedLocalPlayer::presentGameCenterScreen(ScreenState state, std::function<void()> onFinished) {
    mScreenState = state;
    mScreenFinished = std::move(onFinished);
}

void ScriptedLocalPlayer::closeFriendRequest() {
    std::function<void()> finished = mFriendRequestFinished;
    if (finished) finished();
}

SavedGame ScriptedLocalPlayer::addSavedGame(const std::string& name, int64_t modificationDate,
                                            const std::vector<uint8_t>& data) {
    return store(name, modificationDate, data);
}

std::vector<SavedGame> ScriptedLocalPlayer::savedGames() const {
    std::vector<SavedGame> records;
    for (const StoredGame& game : mSaved) records.push_back(game.record);
    return records;
}

// An unknown identifier gives an empty vector, the same result as a stored game without data.
std::vector<uint8_t> ScriptedLocalPlayer::savedGameData(const std::string& identifier) const {
    for (const StoredGame& game : mSaved) {
        if (game.record.identifier == identifier) return game.data;
    }
    return {};
}

void ScriptedLocalPlayer::presentFriendRequest(const std::vector<std::string>& recipients,
                                               std::function<void()> onFinished) {
    mRecipients = recipients;
    mFriendRequestFinished = std::move(onFinished);
}

void ScriptedLocalPlayer::loadAchievements(AchievementsHandler handler) {
    // Returns before takeFailure, so a call without a handler leaves a planned failure for the
    // next one.
    if (!handler) return;
    if (std::optional<Error> error = takeFailure(opLoadAchievements)) return handler(nullptr, &*error);
    handler(&mAchievements, nullptr);
}

// Unlike loadAchievements, a failure here doesn't withhold the list: with both prepared, the
// handler gets descriptions and error together.
void ScriptedLocalPlayer::loadAchievementDescriptions(DescriptionsHandler handler) {
    if (!handler) return;
    std::optional<Error> error = takeFailure(opLoadDescriptions);
    handler(mDescriptions ? &*mDescriptions : nullptr, error ? &*error : nullptr);
}

void ScriptedLocalPlayer::reportAchievement(const Achievement& achievement, ErrorHandler handler) {
    std::optional<Error> error = takeFailure(opReportAchievement);
    // Only accepted reports are recorded; a failed one reaches the handler alone.
    if (!error) mReported.push_back(achievement);
    if (handler) handler(error ? &*error : nullptr);
}

void ScriptedLocalPlayer::fetchSavedGames(SavedGamesHandler handler) {
    // Counts attempts, including those that fail or have no handler.
    ++mFetches;
    if (!handler) return;
    if (std::optional<Error> error = takeFailure(opFetchSavedGames)) return handler(nullptr, &*error);
    // The list is a local copy that lives until the handler returns, so a handler that needs it
    // longer must copy it.
    const std::vector<SavedGame> records = savedGames();
    handler(&records, nullptr);
}

void ScriptedLocalPlayer::saveGameData(const std::vector<uint8_t>& data, const std::string& name,
                                       SavedGameHandler handler) {
    // Taken before the handler is checked, so a save without a handler still uses up the failure,
    // and the stored games stay unchanged.
    if (std::optional<Error> error = takeFailure(opSaveGame)) {
        if (handler) handler(nullptr, &*error);
        return;
    }
    // This device's save replaces the latest saved game of the name; others of the name stay in conflict.
    StoredGame* latest = nullptr;
    for (StoredGame& game : mSaved) {
        // With "a" dated 5 and another "a" dated 9, the one dated 9 is chosen. The strict
        // comparison lets the earlier entry win when dates are equal.
        if (game.record.name == name && (!latest || game.record.modificationDate > latest->record.modificationDate)) {
            latest = &game;
        }
    }
    SavedGame record;
    if (latest) {
        // Overwriting keeps the identifier, so records fetched earlier still find the game, now
        // with the new data.
        latest->data = data;
        latest->record.modificationDate = ++mClock;
        record = latest->record;
    } else {
        record = store(name, ++mClock, data);
    }
    if (handler) handler(&record, nullptr);
}

void ScriptedLocalPlayer::loadGameData(const SavedGame& savedGame, DataHandler handler) {
    if (!handler) return;
    if (std::optional<Error> error = takeFailure(opLoadGameData)) return handler(nullptr, &*error);
    for (const StoredGame& game : mSaved) {
        // Looks up by identifier alone; the name and date in the caller's record may be outdated.
        if (game.record.identifier == savedGame.identifier) return handler(&game.data, nullptr);
    }
    const Error gone{4, "The saved game no longer exists"};
    handler(nullptr, &gone);
}

// Removes the listed games and stores one replacement under a new identifier. Resolving S1 and S2
// when the counter stands at 3 leaves S3, so the old records no longer load.
void ScriptedLocalPlayer::resolveConflictingSavedGames(const std::vector<SavedGame>& conflicting,
                                                       const std::vector<uint8_t>& data, SavedGamesHandler handler) {
    if (std::optional<Error> error = takeFailure(opResolveConflicts)) {
        if (handler) handler(nullptr, &*error);
        return;
    }
    std::string name;
    for (const SavedGame& game : conflicting) {
        // The last listed game supplies the name; an empty list would store the data under an
        // empty name.
        name = game.name;
        mSaved.erase(std::remove_if(mSaved.begin(), mSaved.end(),
                                    [&](const StoredGame& s) { return s.record.identifier == game.identifier; }),
                     mSaved.end());
    }
    // Holds the replacement alone; saved games outside the conflict remain stored but are not
    // listed.
    const std::vector<SavedGame> resolved = {store(name, ++mClock, data)};
    if (handler) handler(&resolved, nullptr);
}

// Makes a planned failure single-use: the error is copied out before its entry is erased, so the
// next call of that operation succeeds.
std::optional<Error> ScriptedLocalPlayer::takeFailure(Operation operation) {
    auto found = mFailures.find(operation);
    if (found == mFailures.end()) return std::nullopt;
    Error error = found->second;
    mFailures.erase(found);
    return error;
}

SavedGame ScriptedLocalPlayer::store(const std::string& name, int64_t modificationDate,
                                     const std::vector<uint8_t>& data) {
    // The counter moves on with each stored game and is not lowered on removal, so identifiers are
    // not reused.
    SavedGame record{"S" + std::to_string(mNextSavedGame++), name, modificationDate};
    mSaved.push_back({record, data});
    return record;
}

}  // namespace gamekit
