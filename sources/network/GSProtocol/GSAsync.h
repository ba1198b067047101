#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/GSProtocol.h"

// Requests the scripts send to the game server themselves: a shared argument list, a request to a path, a handle
// given back as text, and every answer (failures and cancellations too) delivered to one global script function.
// Only relative "proto_gs_api/" paths are sent. Main thread only.
namespace GSAsync {

using Callback = void (*)(const GSProtocol::Response& response);

constexpr uint32_t kMaxPendingRequests = 32;

bool init();
void shutdown();

// Through the game's request sender, on the game's queue or on this module's own; null when nothing was sent.
GSRequest* makeRequest(const char* path, const KeyValues& args, Callback callback, bool useGameQueue);
// Cancels a request made here; its answer (cancelled) is delivered at once. Unknown handles are ignored.
void cancelRequest(GSRequest* handle);
void onEvent(unsigned char event, void* data);
// Calls the script handler with the request's handle text and the response.
void onScriptRequestFinished(const GSProtocol::Response& response);

// The script functions GSAsync_*, in registration order.
void exportScriptFunctions();

}  // namespace GSAsync
