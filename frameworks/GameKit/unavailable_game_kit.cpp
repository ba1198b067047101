/*
 * Answers the requests of a local player on a platform without Game Center. Nothing is queued or
 * stored: a handler is called inside the call that passed it, with no result and one shared error,
 * and the two screens report at once that they finished. A caller must therefore be ready for its
 * callback before it makes the call. An empty handler is skipped, since calling an empty
 * std::function throws.
 */
#include "frameworks/GameKit/unavailable_game_kit.h"

namespace gamekit {

namespace {

// Handlers receive the address of this constant, so the pointer outlives the call.
const Error kUnavailable{kErrorNotSupported, "Game Center is not available on this platform"};

}  // namespace

void UnavailableLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler) {
    if (handler) handler(false, &kUnavailable);
}

void UnavailableLocalPlayer::loadFriends(FriendsHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

void UnavailableLocalPlayer::reportScore(int64_t, const std::string&, ErrorHandler handler) {
    if (handler) handler(&kUnavailable);
}

// Finishing at once lets a caller that paused for the screen go on.
void UnavailableLocalPlayer::presentGameCenterScreen(ScreenState, std::function<void()> onFinished) {
    if (onFinished) onFinished();
}

void UnavailableLocalPlayer::presentFriendRequest(const std::vector<std::string>&, std::function<void()> onFinished) {
    if (onFinished) onFinished();
}

void UnavailableLocalPlayer::loadAchievements(AchievementsHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

void UnavailableLocalPlayer::loadAchievementDescriptions(DescriptionsHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

void UnavailableLocalPlayer::reportAchievement(const Achievement&, ErrorHandler handler) {
    if (handler) handler(&kUnavailable);
}

// The list is a null pointer, not an empty list, so handlers must look before they read it.
void UnavailableLocalPlayer::fetchSavedGames(SavedGamesHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

void UnavailableLocalPlayer::saveGameData(const std::vector<uint8_t>&, const std::string&, SavedGameHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

void UnavailableLocalPlayer::loadGameData(const SavedGame&, DataHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

void UnavailableLocalPlayer::resolveConflictingSavedGames(const std::vector<SavedGame>&, const std::vector<uint8_t>&,
                                                          SavedGamesHandler handler) {
    if (handler) handler(nullptr, &kUnavailable);
}

}  // namespace gamekit
