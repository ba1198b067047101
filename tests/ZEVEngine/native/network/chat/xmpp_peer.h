#pragma once

#include <strophe.h>

#include <map>
#include <string>
#include <vector>

// The other party of a chat test: a plain libstrophe client driven by the test's own thread through pump().
class XmppPeer {
public:
    struct Received {
        std::string from;
        std::string to;
        std::string type;
        std::map<std::string, std::string> bodyAttributes;
        std::string bodyText;
    };

    XmppPeer();
    ~XmppPeer();
    XmppPeer(const XmppPeer&) = delete;
    XmppPeer& operator=(const XmppPeer&) = delete;

    // Starts the connection (TLS required, certificate checked against caFile).
    bool connect(const std::string& jid, const std::string& password, int port, const std::string& caFile);
    // Runs the library's loop once for at most `ms` milliseconds.
    void pump(int ms = 5);
    bool isConnected() const { return mConnected; }

    void joinRoom(const std::string& roomJid, const std::string& nick);
    // A message with a body element carrying the given attributes and text, and a delay stamp when given.
    void sendBody(const std::string& to, const std::map<std::string, std::string>& attributes, const std::string& text,
                  const std::string& delayStamp = "");

    const std::vector<Received>& received() const { return mReceived; }
    // Every presence "from" seen so far, in order.
    const std::vector<std::string>& presences() const { return mPresences; }

private:
    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t status, int, xmpp_stream_error_t*, void* self);
    static int onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self);
    static int onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self);

    xmpp_ctx_t* mContext = nullptr;
    xmpp_conn_t* mConnection = nullptr;
    bool mConnected = false;
    std::vector<Received> mReceived;
    std::vector<std::string> mPresences;
};
