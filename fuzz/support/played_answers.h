#pragma once

// The game server's part in a fuzz target: the engine's request layer and the game session run as at start-up,
// over the sample game rules, and each answer is handed to the request layer as the HTTP transport hands over a
// finished transfer, so that it goes through the envelope, its property-list info and the event every answer
// handler listens to. No request leaves the process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZEVEngine/native/network/GSProtocol.h"

namespace gameAPI {
class StarBase;
}

namespace fuzz_support {

// Starts the engine modules and the game session once; false when they cannot start.
bool startGameSession();

// The requests waiting in the game's and the default queue.
std::vector<GSRequest*> pendingRequests();

// Hands the bytes to the request layer as the whole HTTP body of the request's answer (HTTP code 200).
void playAnswer(GSRequest* request, const void* body, size_t size);
// The envelope of a successful answer carrying the data.
std::string successEnvelope(const void* data, size_t size);

// Ends every waiting request (its handler sees it cancelled).
void cancelPendingRequests();

// The request a send made: the last one waiting that was not waiting before; null when it made none.
GSRequest* newRequest(const std::vector<GSRequest*>& before);

// The own base, entered again from the offline tutorial's first recorded own-base answer whenever another base
// took its place or none is loaded; null when it does not load.
gameAPI::StarBase* ownBase();

}  // namespace fuzz_support
