#pragma once

#include "frameworks/GameKit/game_kit.h"

namespace gamekit {

// The framework of a device without a game network: no local player; a sign-in fails at once as unsupported.
class UnavailableLocalPlayer final : public LocalPlayer {
public:
    bool exists() const override { return false; }
    bool isAuthenticated() const override { return false; }
    void setAuthenticateHandler(AuthenticateHandler handler) override;
    void presentSignIn() override {}
    std::string alias() const override { return ""; }
    std::string playerId() const override { return ""; }
    void loadFriends(FriendsHandler handler) override;
    void reportScore(int64_t score, const std::string& leaderboardId, ErrorHandler handler) override;
    void presentGameCenterScreen(ScreenState state, std::function<void()> onFinished) override;
    void dismissGameCenterScreen() override {}
};

}  // namespace gamekit
