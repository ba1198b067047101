/*
 * Forwards the engine's notification calls to the center set last; without one, scheduling answers
 * false and cancelling does nothing.
 */
#include "ZEVEngine/ios/app/local_notifications.h"

#include "ZEVEngine/native/tools/zev_time.h"

namespace host {

namespace {

// Not owned: whoever sets a center must set null, or another one, before it is destroyed.
LocalNotificationCenter* gCenter = nullptr;

}  // namespace

void setNotificationCenter(LocalNotificationCenter* center) { gCenter = center; }

LocalNotificationCenter* getNotificationCenter() { return gCenter; }

bool scheduleLocalNotification(const char* text, const char* action, int32_t delaySeconds, int32_t tag, bool sound,
                               bool, const char*) {
    if (!gCenter || !gCenter->isAllowed()) return false;
    LocalNotificationCenter::Notification notification;
    // The delay becomes a point in time on the 1970 clock, so the center need not know when the
    // call came.
    notification.fireSeconds = zev_time::getSecondsSince1970() + delaySeconds;
    notification.tag = tag;
    notification.sound = sound;
    notification.body = text ? text : "";
    notification.action = action ? action : "";
    gCenter->schedule(notification);
    return true;
}

void cancelLocalNotification(int32_t tag) {
    if (gCenter) gCenter->cancel(tag);
}

void cancelAllLocalNotifications() {
    if (gCenter) gCenter->cancelAll();
}

}  // namespace host
