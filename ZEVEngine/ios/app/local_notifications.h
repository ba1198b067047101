#pragma once

#include <cstdint>

#include "frameworks/UIKit/LocalNotificationCenter.h"

namespace host {

// The center the notification hooks use; null: scheduling answers false.
void setNotificationCenter(LocalNotificationCenter* center);
LocalNotificationCenter* getNotificationCenter();

// Hooks of platform::scheduleLocalNotification (false when notifications are not allowed; the flag and the extra
// text are not used), platform::cancelLocalNotification and platform::cancelAllLocalNotifications.
bool scheduleLocalNotification(const char* text, const char* action, int32_t delaySeconds, int32_t tag, bool sound,
                               bool flag, const char* extra);
void cancelLocalNotification(int32_t tag);
void cancelAllLocalNotifications();

}  // namespace host
