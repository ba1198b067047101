#pragma once

#include <strophe.h>

#include <deque>

#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/network/chat/Xmpp.h"

namespace chat {

// The transport over libstrophe. The library is used only from the chat thread, which runs process()
// until it answers false and then deletes the object; both threads meet under mLock only.
class XMPPImpl_native : public Xmpp {
public:
    XMPPImpl_native();

    void release() override;
    bool connect(const Credentials& credentials) override;
    bool disconnect() override;
    int32_t getState() override;
    int32_t takeReachedState() override;
    bool sendMessage(const char* targetJid, const char* type, const void* data, uint32_t size) override;
    bool sendPresence(const char* roomJid, bool unavailable) override;
    void setDisplayName(const char* name) override;
    void setCustomInfo(const char* text) override;
    bool popMessage(AbstractMessageResponse& out) override;

    // One step of the chat thread; false once the transport has shut down.
    bool process();

#ifdef ZEV_TEST_HOOKS
    // Test builds only: a stanza of the server's stream for the credentials, handed to the handler the library
    // calls for it on a connection (messages), without a connection.
    void receiveForTesting(const Credentials& credentials, xmpp_stanza_t* stanza);
#endif

private:
    struct Presence {
        SimpleString<128> roomJid;
        bool unavailable;
    };

    ~XMPPImpl_native() override;

    void _setRequested(int32_t state);
    void _enterState(int32_t state);
    void _startConnection();
    void _releaseConnection();
    void _sendQueued();
    void _sendPresence(const Presence& presence, const Credentials& credentials);
    void _sendMessage(const AbstractMessageResponse& message);

    static void* _threadMain(void* instance);
    static void _onConnection(xmpp_conn_t* conn, xmpp_conn_event_t status, int error,
                              xmpp_stream_error_t* streamError, void* userData);
    static int _onMessage(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* userData);

    CriticalSection* mLock;
    task::Task* mThread = nullptr;
    Credentials mCredentials;
    xmpp_ctx_t* mContext = nullptr;
    xmpp_conn_t* mConnection = nullptr;
    std::deque<AbstractMessageResponse> mOutgoing;
    std::deque<AbstractMessageResponse> mReceived;
    std::deque<Presence> mPresences;
    int32_t mCurrentState = xsNone;
    int32_t mRequestedState = xsNone;
    // States the chat thread reached that the owner has not taken yet, oldest first.
    static constexpr size_t kMaxReachedStates = 16;
    std::deque<int32_t> mReached;
    // The current connection got as far as "connected": a later close is a drop or an error, not a failed attempt.
    bool mEstablished = false;
};

}  // namespace chat
