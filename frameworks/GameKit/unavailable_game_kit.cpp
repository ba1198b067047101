#include "frameworks/GameKit/unavailable_game_kit.h"

namespace gamekit {

namespace {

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

void UnavailableLocalPlayer::presentGameCenterScreen(ScreenState, std::function<void()> onFinished) {
    if (onFinished) onFinished();
}

}  // namespace gamekit
