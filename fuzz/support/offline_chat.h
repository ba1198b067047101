#pragma once

// The chat as the game starts it for the own base, over a transport that opens no connection: the credentials
// the game server's answer gives are handed to the transport, which keeps to itself, so nothing of the chat leaves
// the process or waits. (The answer names the port itself, so a host setting alone cannot keep the attempt on a
// closed port.)

namespace gameAPI {
class StarBase;
}

namespace fuzz_support {

// Starts the chat for the base's player and connects it: the chat asks the game server for its credentials.
void startOfflineChat(gameAPI::StarBase& base);
// Ends the chat and gives the transport back to the client's own.
void stopOfflineChat();

}  // namespace fuzz_support
