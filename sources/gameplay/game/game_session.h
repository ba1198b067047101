#pragma once

#include <cstdint>

// The game object's session operations that the scripts reach besides the star-base requests.
namespace game {

// Chat room slots.
enum ChatRoom : int32_t { rGlobal, rCorporation, rTournament, rCorporationDonate, numChatRooms };

// Developer requests: subscribe to the base's arrival and withdraw the subscription when refused.
bool devRequestStarBase(const char* playerId);
bool devRequestMission(const char* playerId);
bool devRequestStarBaseForAttack(const char* playerId, int32_t attackGroup);
// Points the corporation rooms at the player's corporation (empty without one) while the chat is connected,
// then tells the scripts.
void updateCorporationChatRoomAddress();
// Asks the platform for remote notifications once per run.
void registerForPushNotifications();
// "video_disable_duration" of the player settings (default "7d") in whole hours.
int32_t getVideoDisableDurationHours();

}  // namespace game
