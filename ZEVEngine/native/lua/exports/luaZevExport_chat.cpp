/*
 * Gives Lua scripts access to the chat. exportChat registers the message class with its getters
 * and the chat_ functions, which lead straight to the chat module except for the room change,
 * which passes through a small wrapper. Messages travel the other way: deliverChatMessage puts a
 * message's address into a handle and calls a named script procedure with it, and the script reads
 * the fields through the getters.
 */
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"
#include "ZEVEngine/native/network/chat/chat.h"

namespace {

// The getters from here on read through m->message without a check, so the handle must have been
// filled in, as deliverChatMessage does. Strings are returned as pointers into the message and
// hold only while it exists unchanged.
const char* getUserId(ScriptChatMessage* m) { return m->message->userId.c_str(); }
const char* getUserJID(ScriptChatMessage* m) { return m->message->userJID.c_str(); }
const char* getUserDisplayName(ScriptChatMessage* m) { return m->message->displayName.c_str(); }
const char* getTargetJID(ScriptChatMessage* m) { return m->message->targetJID.c_str(); }
int32_t getMessageTimeSeconds(ScriptChatMessage* m) { return m->message->time; }
const char* getType(ScriptChatMessage* m) { return m->message->type.c_str(); }
const char* getMessage(ScriptChatMessage* m) { return m->message->messageBody.c_str(); }
bool isHistoryMessage(ScriptChatMessage* m) { return m->message->isHistory; }
int32_t getChatroomId(ScriptChatMessage* m) { return m->message->chatRoomId; }
const char* getCustomInfo(ScriptChatMessage* m) { return m->message->customInfo.c_str(); }

// Fixes the third argument to true, so scripts pass just the jid and the room index.
bool setChatRoom(const char* jid, int32_t roomIndex) { return chat::setChatRoom(jid, roomIndex, true); }

}  // namespace

namespace engine_export {

void deliverChatMessage(const char* table, const char* procedure, const chat::AbstractMessageResponse& message) {
    // The handle is a local with the address of the caller's message, not a copy, so neither is
    // kept alive here for a script that stores the handle past this call.
    ScriptChatMessage handle;
    handle.message = &message;
    callLuaProc(table, procedure, &handle);
}

void exportChat() {
    luaExportClass<ScriptChatMessage>({
        {"getUserId", luaMethod<&getUserId>},
        {"getUserJID", luaMethod<&getUserJID>},
        {"getUserDisplayName", luaMethod<&getUserDisplayName>},
        {"getTargetJID", luaMethod<&getTargetJID>},
        {"getMessageTimeSeconds", luaMethod<&getMessageTimeSeconds>},
        {"getType", luaMethod<&getType>},
        {"getMessage", luaMethod<&getMessage>},
        {"isHistoryMessage", luaMethod<&isHistoryMessage>},
        {"getChatroomId", luaMethod<&getChatroomId>},
        {"getCustomInfo", luaMethod<&getCustomInfo>},
    });
    // Scripts call these by the names given here, and the functions are bound by address, so a
    // rename here or a changed parameter list in the chat module reaches the scripts.
    luaExportFunctions({
        {"chat_sendRoomMessage", luaFunction<&chat::sendRoomMessage>},
        {"chat_setRoomAvailable", luaFunction<&chat::setRoomAvailable>},
        {"chat_sendPrivateMessage", luaFunction<&chat::sendPrivateMessage>},
        {"chat_isConnected", luaFunction<&chat::isConnected>},
        {"chat_hasConnectionError", luaFunction<&chat::hasConnectionError>},
        {"chat_isConnecting", luaFunction<&chat::isConnecting>},
        {"chat_setChatRoom", luaFunction<&setChatRoom>},
        {"chat_getChatRoom", luaFunction<&chat::getChatRoom>},
        {"chat_getUserJID", luaFunction<&chat::getUserJID>},
        {"chat_getSystemJID", luaFunction<&chat::getSystemJID>},
        {"chat_getGlobalChatJID", luaFunction<&chat::getGlobalChatJID>},
        {"chat_getChatRoomHistory", luaFunction<&chat::getChatRoomHistory>},
        {"chat_isChatRoomAvailable", luaFunction<&chat::isChatRoomAvailable>},
        {"chat_isBusy", luaFunction<&chat::isBusy>},
        {"chat_isRoomReady", luaFunction<&chat::isRoomReady>},
        {"chat_getGroupChatDomain", luaFunction<&chat::getGroupChatDomain>},
        {"chat_getPrivateChatDomain", luaFunction<&chat::getPrivateChatDomain>},
        {"chat_setAvailable", luaFunction<&chat::setAvailable>},
    });
}

}  // namespace engine_export
