#pragma once

#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"

// What the scripts see of a finished game-server request and of a received chat message. Both are handed over
// for one delivery: kept past it, their handles answer nil.
struct ScriptResponse : lifetime::LiveObject {
    const GSProtocol::Response* response = nullptr;
    ScriptElem info;  // the answer's property list, lent for the delivery
};

struct ScriptChatMessage : lifetime::LiveObject {
    const chat::AbstractMessageResponse* message = nullptr;
};

ZEV_LUA_CLASS(ScriptResponse, "Response");
ZEV_LUA_CLASS(ScriptChatMessage, "chat_AbstractMessageResponse");

// The engine's script tables of services, one group each, in registration order.
namespace engine_export {

// Calls the script procedure (of the global table, or of the global table `table`) with a handle to the record.
void deliverResponse(const char* table, const char* procedure, const GSProtocol::Response& response);
void deliverChatMessage(const char* table, const char* procedure, const chat::AbstractMessageResponse& message);

void exportPerformanceAndNotifications();
void exportServerResponses();
void exportChat();
void exportLocalization();
void exportVideoConstants();
void exportPlatform();

}  // namespace engine_export
