#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"
#include "ZEVEngine/native/network/chat/chat_services.h"

// The game's text chat: four rooms and private messages over the transport (chat::Xmpp), with credentials
// and room histories from the game server. Everything here runs on the main thread.
namespace chat {

constexpr int32_t kNumChatRooms = 4;

struct ChatRoom {
    SimpleString<128> jid;
    services::RequestHandle historyRequest = 0;
    bool historyLoaded = false;
    bool autoJoin = true;
    int32_t unavailable = 1;
    bool historyWanted = false;
    // Joined when the connection was lost to a background stay or an error: joined again on the next connection.
    bool rejoin = false;
};

void init(const char* userId, const char* displayName, bool reconnect);
void shutdown();
// The root of the configuration "swearing": "words", "delimeters", "replaceWith".
void setSwearingConfig(plist::Elem root);

bool connect(const char* country);
void disconnect();
void setAvailable();
void setUnavailable();
bool isConnected();
bool isConnecting();
bool hasConnectionError();
bool isBusy();

bool setChatRoom(const char* jid, int32_t roomIndex, bool autoJoin);
const char* getChatRoom(int32_t roomIndex);
bool getChatRoomHistory(int32_t roomIndex);
void setRoomAvailable(int32_t roomIndex, bool requestHistory);
bool isRoomReady(int32_t roomIndex);
bool isChatRoomAvailable(int32_t roomIndex);

bool sendRoomMessage(int32_t roomIndex, const char* type, const char* text);
bool sendPrivateMessage(const char* targetJid, const char* type, const char* text);
void setUserDisplayName(const char* name);
void setCustomInfoValue(const char* key, const char* value);

const char* getUserJID();
const char* getSystemJID();
const char* getGlobalChatJID();
const char* getGroupChatDomain();
const char* getPrivateChatDomain();

// Per-frame pump on update queue 0.
void update(float dt);
void onEvent(unsigned char eventId, void* data);
// A finished game-server request of the chat (credentials or a room's history): completed is the status
// "completed", answer the response's parsed property list (may be empty).
void onRequestFinished(services::RequestHandle handle, bool completed, plist::Elem answer);

// Word filter and length cut applied to room messages; answers UTF-8.
const char* _checkForLengthAndSwearing(const char* text);

}  // namespace chat
