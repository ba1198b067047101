#pragma once

#include <cstdint>

// The engine's side of notifications: the push token registered with the game server, the texts of remote
// notifications queued until the game takes them, local notifications posted as EVENT_NOTIFICATION_RECEIVED
// (the data pointer carries the tag) and the cancels. Main thread only.
namespace notification {

constexpr uint32_t kMaxMessages = 4;
constexpr uint32_t kBufferSize = 2048;

constexpr const char* kRegisterAction = "proto_gs_api/push_notifications/register";
constexpr const char* kRegisterFailedAction = "proto_gs_api/push_notifications/register_failed";

// Empties the queue and installs the two receive hooks.
void init();
void shutdown();

// Asks the platform for a push token; false when it cannot ask.
bool registerForPush();
// The platform's answer: the token, or the error text.
void onPushRegisterResult(bool success, const char* tokenOrError);

// The oldest queued text, null when none.
const char* getMessage();
// Removes the oldest text; true when texts remain. Emptying the queue starts a configuration update check.
bool popMessage();
uint32_t getNumMessages();

bool cancelLocalNotification(int32_t tag);
bool cancelAllLocalNotifications();

// The receive hooks.
void onRemoteNotification(const char* text);
void onLocalNotification(int32_t tag);

}  // namespace notification
