#pragma once

// Downloads, uploads and size queries outside the game-server envelope.

namespace network_stream {

// False when the transport cannot be made.
bool init();
void shutdown();

}  // namespace network_stream
