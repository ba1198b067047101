/*
 * Runs one libstrophe client on the caller's thread, so incoming stanzas are handled only while
 * pump turns the library's loop. A successful connect only starts the attempt; when the stream is
 * up, onConnection adds the two stanza handlers, which append to the vectors a test reads.
 * joinRoom and sendBody build stanzas for the same connection, so they need an established one
 * before them and pumping after them.
 */
#include "tests/ZEVEngine/native/network/chat/xmpp_peer.h"

XmppPeer::XmppPeer() {
    xmpp_initialize();
    mContext = xmpp_ctx_new(nullptr, nullptr);
}

XmppPeer::~XmppPeer() {
    // The connection lives inside the context, so it goes first; it is null when connect was never
    // called.
    if (mConnection) xmpp_conn_release(mConnection);
    xmpp_ctx_free(mContext);
}

bool XmppPeer::connect(const std::string& jid, const std::string& password, int port, const std::string& caFile) {
    mConnection = xmpp_conn_new(mContext);
    // Makes the attempt fail when the server offers no TLS, instead of going on in plain text.
    xmpp_conn_set_flags(mConnection, XMPP_CONN_FLAG_MANDATORY_TLS);
    xmpp_conn_set_cafile(mConnection, caFile.c_str());
    xmpp_conn_set_jid(mConnection, jid.c_str());
    xmpp_conn_set_pass(mConnection, password.c_str());
    // The given host and port replace the lookup of the JID's domain. XMPP_EOK says only that the
    // attempt began; its outcome reaches onConnection during a later pump.
    return xmpp_connect_client(mConnection, "127.0.0.1", static_cast<unsigned short>(port), &onConnection, this) ==
           XMPP_EOK;
}

void XmppPeer::pump(int ms) { xmpp_run_once(mContext, static_cast<unsigned long>(ms)); }

void XmppPeer::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t status, int, xmpp_stream_error_t*, void* self) {
    auto* peer = static_cast<XmppPeer*>(self);
    peer->mConnected = status == XMPP_CONN_CONNECT;
    if (!peer->mConnected) return;
    xmpp_handler_add(conn, &onMessage, nullptr, "message", nullptr, self);
    xmpp_handler_add(conn, &onPresence, nullptr, "presence", nullptr, self);
    // A presence without an address tells the server that this session is available.
    xmpp_stanza_t* presence = xmpp_presence_new(peer->mContext);
    xmpp_send(conn, presence);
    xmpp_stanza_release(presence);
}

int XmppPeer::onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(stanza, "body");
    // Returning 1 keeps the handler registered; 0 would remove it after this stanza.
    if (!body) return 1;
    Received received;
    // The library returns null for an absent attribute, which std::string must not be built from.
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    received.from = text(xmpp_stanza_get_from(stanza));
    received.to = text(xmpp_stanza_get_to(stanza));
    received.type = text(xmpp_stanza_get_type(stanza));
    const char* names[] = {"type", "targetJID", "userId", "_userJID", "displayName", "displayName_base64",
                           "customInfo", "version", "encode"};
    for (const char* name : names) {
        if (const char* value = xmpp_stanza_get_attribute(body, name)) received.bodyAttributes[name] = value;
    }
    char* bodyText = xmpp_stanza_get_text(body);
    received.bodyText = text(bodyText);
    // The text is a copy allocated by the library, so its context frees it, after received has
    // taken its own.
    if (bodyText) xmpp_free(xmpp_stanza_get_context(stanza), bodyText);
    static_cast<XmppPeer*>(self)->mReceived.push_back(received);
    return 1;
}

int XmppPeer::onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    const char* from = xmpp_stanza_get_from(stanza);
    const char* type = xmpp_stanza_get_type(stanza);
    std::string entry = from ? from : "";
    // A departure reads "room/nick unavailable", so comparing an entry with the bare address
    // matches only an arrival.
    if (type) entry += std::string(" ") + type;
    static_cast<XmppPeer*>(self)->mPresences.push_back(entry);
    return 1;
}

void XmppPeer::joinRoom(const std::string& roomJid, const std::string& nick) {
    xmpp_stanza_t* presence = xmpp_presence_new(mContext);
    xmpp_stanza_set_to(presence, (roomJid + "/" + nick).c_str());
    xmpp_stanza_t* x = xmpp_stanza_new(mContext);
    xmpp_stanza_set_name(x, "x");
    xmpp_stanza_set_ns(x, "http://jabber.org/protocol/muc");
    // The 0 hands the reference to the parent, so releasing presence frees x as well.
    xmpp_stanza_add_child_ex(presence, x, 0);
    xmpp_send(mConnection, presence);
    xmpp_stanza_release(presence);
}

void XmppPeer::sendBody(const std::string& to, const std::map<std::string, std::string>& attributes,
                        const std::string& text, const std::string& delayStamp) {
    xmpp_stanza_t* message = xmpp_message_new(mContext, "groupchat", to.c_str(), nullptr);
    xmpp_stanza_t* body = xmpp_stanza_new(mContext);
    xmpp_stanza_set_name(body, "body");
    for (const auto& [name, value] : attributes) xmpp_stanza_set_attribute(body, name.c_str(), value.c_str());
    xmpp_stanza_t* textNode = xmpp_stanza_new(mContext);
    xmpp_stanza_set_text(textNode, text.c_str());
    xmpp_stanza_add_child_ex(body, textNode, 0);
    xmpp_stanza_add_child_ex(message, body, 0);
    if (!delayStamp.empty()) {
        xmpp_stanza_t* delay = xmpp_stanza_new(mContext);
        xmpp_stanza_set_name(delay, "delay");
        xmpp_stanza_set_ns(delay, "urn:xmpp:delay");
        xmpp_stanza_set_attribute(delay, "stamp", delayStamp.c_str());
        xmpp_stanza_add_child_ex(message, delay, 0);
    }
    xmpp_send(mConnection, message);
    xmpp_stanza_release(message);
}
