#pragma once

#include <cstdint>

// The engine's Game Center facade over the platform hooks: the login state as last reported, the player's
// name and id, and EVENT_GAME_CENTER_STATUS on every change (its data pointer carries a GameCenterStatus).
namespace game_center {

enum GameCenterStatus : intptr_t {
    gcsLoggedOut = 0,
    gcsLoggedIn = 1,
    gcsCancelled = 2,
};

// Installs the status callback and reads the login state and support.
void init();
void shutdown();

bool isSupported();
bool isLoggedIn();
// Starts the platform's login; the outcome arrives as EVENT_GAME_CENTER_STATUS. False when already logged in.
bool login();
bool logout();
// The player's identifier and display name (UTF-8); when not logged in, the last ones stored.
const char* getPlayerId();
const char* getPlayerName();
bool showAchievemntsUI();

// Achievements are not kept by the engine.
bool areAchievementsLoaded();
double getAchievementProgress(const char* achievementId);
bool updateAchievementProgress(const char* achievementId, double percent);

// The platform's status callback: (logged in, cancelled).
void onStatusChanged(bool loggedIn, bool cancelled);

}  // namespace game_center
