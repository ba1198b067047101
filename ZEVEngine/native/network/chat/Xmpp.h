#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"
#include "ZEVEngine/native/tools/simple_string.h"

namespace chat {

// What the chat connects with: the game server's credentials, the player's own fields and the settings.
struct Credentials {
    SimpleString<512> serverUrl;
    SimpleString<64> userId;
    SimpleString<64> displayName;
    SimpleString<128> userJID;
    SimpleString<128> systemJID;
    SimpleString<64> password;
    SimpleString<kCustomInfoCapacity + 1> customInfo;
    int32_t customPort = 0;
    int32_t runtimeTimeout = 1;  // milliseconds
    // Host to connect to instead of the JID's domain (no DNS lookup); empty: the domain.
    SimpleString<256> host;
    // Extra trusted roots (PEM) for the server certificate; empty: the system's roots only.
    SimpleString<512> caFile;
};

enum XmppState : int32_t {
    xsNone = 0,
    xsInit = 1,
    xsConnecting = 2,
    xsConnected = 3,
    xsDisconnecting = 4,
    xsDisconnected = 5,
    xsError = 6,
    xsShutdown = 7,
    numXmppStates = 8,
};

// The chat transport: one XMPP client connection run on a thread of its own. Every operation is called on
// the main thread; the owner ends it with release(), never by deleting it.
class Xmpp {
public:
    static Xmpp* create();

    virtual void release() = 0;
    virtual bool connect(const Credentials& credentials) = 0;
    virtual bool disconnect() = 0;
    virtual int32_t getState() = 0;
    // The oldest state reached since the last call, so that an owner polling once a frame sees every change
    // (an attempt may start and fail between two frames); the current state once none is left.
    virtual int32_t takeReachedState() = 0;
    // Sends data (Base64 on the wire) in a "groupchat" message to the target JID.
    virtual bool sendMessage(const char* targetJid, const char* type, const void* data, uint32_t size) = 0;
    // An empty room JID is the general presence to the server.
    virtual bool sendPresence(const char* roomJid, bool unavailable) = 0;
    virtual void setDisplayName(const char* name) = 0;
    virtual void setCustomInfo(const char* text) = 0;
    virtual bool popMessage(AbstractMessageResponse& out) = 0;

protected:
    Xmpp() = default;
    virtual ~Xmpp() = default;
};

}  // namespace chat

#ifdef ZEV_TEST_HOOKS
namespace chat::testing {

// Test builds only: Xmpp::create answers the maker's transport instead of the XMPP client; null restores it.
using TransportMaker = Xmpp* (*)();
void setTransportMaker(TransportMaker maker);

}  // namespace chat::testing
#endif
