/*
 * Queues the texts of remote notifications until the game reads them, and reports the result of
 * push registration to the game server. Texts lie in one fixed buffer, described by a list of
 * entries; getMessage shows the oldest and popMessage removes it. Local notifications skip the
 * queue and go out directly as an event with their tag. The queue has no lock of its own.
 */
#include "ZEVEngine/native/common/notification.h"

#include <cstring>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"

namespace {

struct Entry {
    uint32_t msgStartPos;
    uint32_t msgLen;  // with the terminating zero
};

// Texts one after another, each starting at a multiple of 4; oldest first.
struct Queue {
    char messagesBuffer[notification::kBufferSize];
    Entry entries[notification::kMaxMessages];
    uint32_t count;
};

Queue gQueue;

void clearQueue() { std::memset(&gQueue, 0, sizeof(gQueue)); }

// Drops the first text and moves the rest to the front of the buffer. The caller makes sure the
// queue isn't empty.
void removeOldest() {
    const Entry oldest = gQueue.entries[0];
    const uint32_t end = oldest.msgStartPos + oldest.msgLen;
    ZEV_ASSERT(end < notification::kBufferSize);
    if (end >= notification::kBufferSize) {
        clearQueue();
        return;
    }
    // Shifting to the start of the second text takes the padding along. If "hello" fills bytes 0
    // to 5, the next text starts at 8, so the shift is 8 and that text lands at 0. Starts stay
    // multiples of 4 this way.
    const uint32_t shift = gQueue.count > 1 ? gQueue.entries[1].msgStartPos : end;
    std::memmove(gQueue.messagesBuffer, gQueue.messagesBuffer + shift, notification::kBufferSize - shift);
    for (uint32_t i = 1; i < gQueue.count; ++i) {
        gQueue.entries[i - 1] = gQueue.entries[i];
        gQueue.entries[i - 1].msgStartPos -= shift;
    }
    --gQueue.count;
}

}  // namespace

namespace notification {

void init() {
    clearQueue();
    platform::setOnReceiveRemoteNotificationCallback(&onRemoteNotification);
    platform::setOnReceiveLocalNotificationCallback(&onLocalNotification);
}

void shutdown() {
    clearQueue();
    platform::setOnReceiveRemoteNotificationCallback(nullptr);
    platform::setOnReceiveLocalNotificationCallback(nullptr);
}

bool registerForPush() { return platform::registerForRemoteNotifications(&onPushRegisterResult); }

// Sends either outcome to the server together with the bundle id: a failure with its error text, a
// success with the token. An empty text is ignored in both cases.
void onPushRegisterResult(bool success, const char* tokenOrError) {
    ZEV_ASSERT(tokenOrError != nullptr && *tokenOrError);
    if (!tokenOrError || !*tokenOrError) return;
    platform::DeviceText text;
    KeyValues args;
    platform::getDeviceInfo(platform::diBundleId, text);
    addKeyValue(args, "bundle_id", text.c_str());
    if (!success) {
        ZEV_LOG_ERROR("Fail to register for push notifications with error:\n'%s'\n", tokenOrError);
        addKeyValue(args, "error", tokenOrError);
        GSProtocol::makeRequest(kRegisterFailedAction, args, GSProtocol::getDefaultQueue());
        return;
    }
    // The token is a credential of the device: it goes to the game server only, never to the log.
    ZEV_LOG_INFO("Succeeded registering for push notifications\n");
    addKeyValue(args, "token", tokenOrError);
    addKeyValue(args, "token_type", "apple");
    const char* language = localization::getLanguageName(localization::getLanguage());
    // Language and time zone are optional and are left out when unknown.
    if (language && *language) addKeyValue(args, "language", language);
    text.clear();
    if (platform::getDeviceInfo(platform::diTimeZoneOffset, text) && !text.empty()) {
        addKeyValue(args, "timezone", text.c_str());
    }
    GSProtocol::makeRequest(kRegisterAction, args, GSProtocol::getDefaultQueue());
}

// The pointer leads into the buffer, so it holds only until a text is removed, which also happens
// when a message arrives at a full queue.
const char* getMessage() { return gQueue.count ? gQueue.messagesBuffer + gQueue.entries[0].msgStartPos : nullptr; }

bool popMessage() {
    if (gQueue.count == 0) return false;
    removeOldest();
    // Only the pop that empties the queue asks for configuration updates; a call on an empty queue
    // returns before this.
    if (gQueue.count == 0) config::checkForUpdates(config::kAllConfigs, nullptr);
    return gQueue.count > 0;
}

uint32_t getNumMessages() { return gQueue.count; }

bool cancelLocalNotification(int32_t tag) { return platform::cancelLocalNotification(tag); }

bool cancelAllLocalNotifications() { return platform::cancelAllLocalNotifications(); }

void onRemoteNotification(const char* text) {
    if (!text) return;
    // A full queue gives up its oldest text for the new one.
    if (gQueue.count == kMaxMessages) removeOldest();
    uint32_t start = 0;
    if (gQueue.count) {
        const Entry& last = gQueue.entries[gQueue.count - 1];
        // Rounds up to the next multiple of 4: a text at 0 with length 6 puts the next start at (0
        // + 6 + 3) & ~3 = 8.
        start = (last.msgStartPos + last.msgLen + 3) & ~3u;
    }
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    // The length is tested alone first, so the sum can't wrap around. The end stays strictly below
    // the buffer size, which is what removeOldest asserts.
    if (length >= kBufferSize || start + length + 1 >= kBufferSize) {
        ZEV_ASSERT(!"Fail to fill notification buffer!");
        return;
    }
    std::memcpy(gQueue.messagesBuffer + start, text, length + 1);
    gQueue.entries[gQueue.count++] = Entry{start, length + 1};
}

void onLocalNotification(int32_t tag) {
    event::fire(EVENT_NOTIFICATION_RECEIVED, reinterpret_cast<void*>(static_cast<intptr_t>(tag)));
}

}  // namespace notification
