#pragma once

// The engine's Game Center facade over the platform hooks. So far only what the account needs: support,
// login and logout (their outcome arrives as EVENT_GAME_CENTER_STATUS) and the player's id and name.
namespace game_center {

// Registers the login-status callback, which posts EVENT_GAME_CENTER_STATUS.
void init();
void shutdown();

bool isSupported();
bool isLoggedIn();
bool login();
bool logout();
// The player's identifier and display name (UTF-8); when not logged in, the last ones stored.
const char* getPlayerId();
const char* getPlayerName();

}  // namespace game_center
