#pragma once

#include <cstdint>

// The account's sign-in services (Game Center 0, the social network 1, a web publisher 12) seen by the game:
// a service whose status names another base keeps that base as the awaiting base, which the scripts offer to
// change to or to refuse. A refused Game Center player stays refused (file "i" in the documents). Also signs in
// to Game Center once per run and opens its achievements screen. Main thread only.
namespace game_account {

constexpr int32_t kNoService = 14;

void init();
void shutdown();

// Replaces the awaiting base; false (and none awaiting) when the data is incomplete or the Game Center player
// was refused before.
bool setupBaseInfo(int32_t service, const char* accountId, bool isNewEmpty, int32_t rank, const char* name);
bool hasServiceAwaiting();
bool isAwaitingBaseNewEmpty();
int32_t getAwaitingBaseRank();
const char* getAwaitingBaseName();
// Refuses the awaiting base: a Game Center player is remembered, the service signed out.
bool cancelServiceAwaiting();
// Moves to the awaiting base's account; the service is signed in again after the restart.
bool changeBase();
void signInGameCenter(bool forgetIgnored);
void showAchievementsUI();

}  // namespace game_account
