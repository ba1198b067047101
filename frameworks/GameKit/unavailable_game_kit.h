/*
 * Stands in for the local player where there is no game network, so callers can use the same
 * LocalPlayer interface everywhere. The state queries return fixed values and the class has no
 * fields, so no call changes what a later one returns. Requests that take a callback are answered
 * in the source file, while those without one do nothing here.
 */
#pragma once

#include "frameworks/GameKit/game_kit.h"

namespace gamekit {

// The framework of a device without a game network: no local player; a sign-in fails at once as unsupported.
class UnavailableLocalPlayer final : public LocalPlayer {
public:
    bool exists() const override { return false; }
    bool isAuthenticated() const override { return false; }
    void setAuthenticateHandler(AuthenticateHandler handler) override;
    // There is no screen to show, and the authenticate handler has already been given its error by
    // setAuthenticateHandler.
    void presentSignIn() override {}
    std::string alias() const override { return ""; }
    std::string playerId() const override { return ""; }
    void loadFriends(FriendsHandler handler) override;
    void reportScore(int64_t score, const std::string& leaderboardId, ErrorHandler handler) override;
    void presentGameCenterScreen(ScreenState state, std::function<void()> onFinished) override;
    // A presented screen has finished before its present call returns, so nothing is left to
    // dismiss.
    void dismissGameCenterScreen() override {}
    void presentFriendRequest(const std::vector<std::string>& recipients, std::function<void()> onFinished) override;
    void dismissFriendRequest() override {}
    void loadAchievements(AchievementsHandler handler) override;
    void loadAchievementDescriptions(DescriptionsHandler handler) override;
    void reportAchievement(const Achievement& achievement, ErrorHandler handler) override;
    // Agrees with the saved game calls below, which hand back an error.
    bool canSaveGames() const override { return false; }
    void fetchSavedGames(SavedGamesHandler handler) override;
    void saveGameData(const std::vector<uint8_t>& data, const std::string& name, SavedGameHandler handler) override;
    void loadGameData(const SavedGame& savedGame, DataHandler handler) override;
    void resolveConflictingSavedGames(const std::vector<SavedGame>& conflicting, const std::vector<uint8_t>& data,
                                      SavedGamesHandler handler) override;
};

}  // namespace gamekit
