/*
 * Runs an XMPP connection on a thread of its own, driven by a requested and a current state. The
 * owner's calls leave credentials, queued stanzas and a requested state under mLock; process() on
 * the chat thread sends the queues, enters the requested state, records it for takeReachedState
 * and gives libstrophe a time slice. The library's callbacks run within that slice and answer with
 * a new requested state or a record in mReceived, which popMessage hands out. mContext and
 * mConnection are used on the chat thread only, without the lock.
 */
#include "ZEVEngine/native/network/chat/impl/XMPPImpl_native.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/chat/impl/StropheMessage.h"
#include "ZEVEngine/native/tools/encoding/base64.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace chat {
namespace {

constexpr unsigned short kStandardClientPort = 5222;
constexpr const char* kMucNamespace = "http://jabber.org/protocol/muc";

// The library's process-wide set-up, once per program run.
void initializeLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmpp_initialize(); });
}

// Seconds since 1970 of a delay stamp read as UTC; false when it is not a usable date.
bool parseDelayStamp(const char* stamp, int32_t* seconds) {
    zev_time::TimeDate timeDate{};
    // Each %d stops at the first character that is not a digit: "2024-05-06T07:08:09.120Z" fills
    // all six fields, with 9 seconds, and leaves the fraction and the Z unread.
    int res = sscanf(stamp, "%d-%d-%dT%d:%d:%d", &timeDate.year, &timeDate.month, &timeDate.mday, &timeDate.hour,
                     &timeDate.minute, &timeDate.second);
    ZEV_ASSERT(res == 6);
    // A false return leaves *seconds untouched, and _onMessage then keeps the record's time as it
    // was.
    if (res != 6) return false;
    const bool valid = timeDate.year > 0 && timeDate.month > 0 && timeDate.mday > 0 && timeDate.hour >= 0 &&
                       timeDate.minute >= 0 && timeDate.second >= 0;
    if (!valid) {
        __zev_assert(__FILE__, __LINE__,
                     "timeDate.year > 0 && timeDate.month > 0 && timeDate.mday > 0 && timeDate.hour >= 0 && "
                     "timeDate.minute >= 0 && timeDate.seconds >= 0");
        return false;
    }
    *seconds = static_cast<int32_t>(zev_time::convertTimeDateToSeconds(timeDate, true));
    return true;
}

// Adds an attribute-less child element to a stanza.
xmpp_stanza_t* addChild(xmpp_ctx_t* ctx, xmpp_stanza_t* parent, const char* name) {
    xmpp_stanza_t* child = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(child, name);
    // With 0 as the last argument the parent takes over the reference instead of cloning the
    // child. The child must not be released separately; it goes with the parent.
    xmpp_stanza_add_child_ex(parent, child, 0);
    return child;
}

}  // namespace

#ifdef ZEV_TEST_HOOKS
namespace {
std::atomic<testing::TransportMaker> gTransportMaker{nullptr};
}  // namespace

void testing::setTransportMaker(TransportMaker maker) { gTransportMaker.store(maker); }

Xmpp* Xmpp::create() {
    // Loaded once into a local, so the pointer tested is the pointer called even if a test changes
    // the maker meanwhile.
    if (testing::TransportMaker maker = gTransportMaker.load()) return maker();
    return new XMPPImpl_native();
}
#else
Xmpp* Xmpp::create() { return new XMPPImpl_native(); }
#endif

XMPPImpl_native::XMPPImpl_native() : mLock(createCriticalSection()) {}

XMPPImpl_native::~XMPPImpl_native() { destroyCriticalSection(mLock); }

// The chat thread's own outcomes (connected, failed, dropped) never replace the owner's release: a
// connection callback that comes after release() would otherwise keep the thread alive for good.
void XMPPImpl_native::_setRequested(int32_t state) {
    CriticalSectionLock lock(mLock);
    if (mRequestedState == xsShutdown) return;
    mRequestedState = state;
}

// Must be the owner's last call. With a thread running it only asks for xsShutdown, and the thread
// may delete the object at any moment afterwards; without one the object is deleted right here.
void XMPPImpl_native::release() {
    {
        CriticalSectionLock lock(mLock);
        if (mThread) {
            mRequestedState = xsShutdown;
            return;
        }
        mCurrentState = xsShutdown;
    }
    // Stands outside the locked block because the destructor destroys mLock, which has to be free
    // by then.
    delete this;
}

bool XMPPImpl_native::connect(const Credentials& credentials) {
    CriticalSectionLock lock(mLock);
    mCredentials = credentials;
    if (!mThread) {
        // The first connection passes through xsInit, which creates the context and then requests
        // xsConnecting itself. mLock stays held until this call returns, so the new thread waits
        // at its first lock and cannot run before mThread is set.
        mRequestedState = xsInit;
        mThread = task::create(&XMPPImpl_native::_threadMain, this);
        return mThread != nullptr;
    }
    if (mCurrentState == xsConnected) {
        ZEV_LOG_WARNING("Fail to connect xmpp, because it's already connected!\n");
        return false;
    }
    // A later connection reuses the thread and context, and is accepted only from these two
    // resting states. True means the request was taken; the outcome shows later in the reached
    // states.
    if (mCurrentState == xsDisconnected || mCurrentState == xsError) {
        mRequestedState = xsConnecting;
        return true;
    }
    ZEV_LOG_WARNING("Fail to connect xmpp, because it in invalid state (%d)!\n", mCurrentState);
    return false;
}

bool XMPPImpl_native::disconnect() {
    CriticalSectionLock lock(mLock);
    if (mCurrentState == xsDisconnected) return true;
    if (mCurrentState == xsDisconnecting) {
        ZEV_LOG_WARNING("Fail to disconnect xmpp, because it's already disconnecting!\n");
        return true;
    }
    if (mCurrentState != xsConnected) ZEV_LOG_WARNING("Invalid state (%d) for disconnecting xmpp!\n", mCurrentState);
    mRequestedState = xsDisconnecting;
    return true;
}

int32_t XMPPImpl_native::getState() {
    CriticalSectionLock lock(mLock);
    return mCurrentState;
}

// Hands out the entered states one per call, oldest first, so an owner polling slowly still sees a
// short-lived state. If xsConnecting and xsConnected were both entered since the last call, the
// next two calls return them in that order; with nothing waiting, the current state is repeated.
int32_t XMPPImpl_native::takeReachedState() {
    CriticalSectionLock lock(mLock);
    if (mReached.empty()) return mCurrentState;
    const int32_t state = mReached.front();
    mReached.pop_front();
    return state;
}

bool XMPPImpl_native::sendMessage(const char* targetJid, const char* type, const void* data, uint32_t size) {
    CriticalSectionLock lock(mLock);
    if (mCurrentState != xsConnected) {
        ZEV_LOG_ERROR("trying to send a message when chat is not yet ready (state = %d)!\n", mCurrentState);
        return false;
    }
    std::vector<char> encoded(base64::getEncodedLength(size) + 1, 0);
    const uint32_t length = base64::encode(data, size, encoded.data(), static_cast<uint32_t>(encoded.size()));
    AbstractMessageResponse record;
    record.setup(mCredentials.userId, mCredentials.userJID, mCredentials.displayName, targetJid, type,
                 static_cast<int32_t>(zev_time::getSecondsSince1970()), encoded.data(), length, false,
                 mCredentials.customInfo);
    // Only queued here: true means accepted, not sent. The chat thread passes it to the library in
    // _sendQueued.
    mOutgoing.push_back(record);
    return true;
}

bool XMPPImpl_native::sendPresence(const char* roomJid, bool unavailable) {
    CriticalSectionLock lock(mLock);
    if (mCurrentState != xsConnected) {
        ZEV_LOG_ERROR("trying to send a presense when chat is not yet ready (state = %d)!\n", mCurrentState);
        return false;
    }
    Presence presence{};
    assignText(presence.roomJid, roomJid);
    presence.unavailable = unavailable;
    mPresences.push_back(presence);
    return true;
}

void XMPPImpl_native::setDisplayName(const char* name) {
    CriticalSectionLock lock(mLock);
    assignText(mCredentials.displayName, name);
}

void XMPPImpl_native::setCustomInfo(const char* text) {
    CriticalSectionLock lock(mLock);
    assignText(mCredentials.customInfo, text);
}

bool XMPPImpl_native::popMessage(AbstractMessageResponse& out) {
    CriticalSectionLock lock(mLock);
    if (mReceived.empty()) return false;
    out = mReceived.front();
    mReceived.pop_front();
    return true;
}

#ifdef ZEV_TEST_HOOKS
void XMPPImpl_native::receiveForTesting(const Credentials& credentials, xmpp_stanza_t* stanza) {
    {
        CriticalSectionLock lock(mLock);
        mCredentials = credentials;
    }
    const char* name = stanza ? xmpp_stanza_get_name(stanza) : nullptr;
    // Repeats the name filter that the library applies for the handler added in xsConnected. The
    // connection may be null because _onMessage does not use it.
    if (name && std::strcmp(name, "message") == 0) _onMessage(nullptr, stanza, this);
}
#endif

void* XMPPImpl_native::_threadMain(void* instance) {
    ZEV_ASSERT(instance);
    if (!instance) return nullptr;
    XMPPImpl_native* self = static_cast<XMPPImpl_native*>(instance);
    while (self->process()) {
    }
    // Once started, the thread owns the object, and process() returns false only after xsShutdown
    // has released the connection and context.
    delete self;
    return nullptr;
}

bool XMPPImpl_native::process() {
    int32_t requested;
    int32_t current;
    int32_t timeout;
    {
        CriticalSectionLock lock(mLock);
        // While the thread runs, process() alone writes mCurrentState, so this copy stays right
        // after the lock is gone.
        current = mCurrentState;
    }
    // Sending comes before the requested state is read, so stanzas queued ahead of a disconnect()
    // normally still go out. Those that slip in between are dropped by xsDisconnecting.
    if (current == xsConnected) _sendQueued();
    {
        CriticalSectionLock lock(mLock);
        requested = mRequestedState;
        // Zero or a negative setting becomes 1 millisecond, so the library still gets a wait it
        // can use.
        timeout = mCredentials.runtimeTimeout > 0 ? mCredentials.runtimeTimeout : 1;
    }
    if (requested != current) {
        // Called without mLock, since the branches take it themselves. mCurrentState changes only
        // afterwards, so they still see the state being left. A state they request waits for the
        // next pass: entering xsInit records xsInit now and xsConnecting one pass later.
        _enterState(requested);
        CriticalSectionLock lock(mLock);
        mCurrentState = requested;
        // Keeps the list bounded when the owner does not collect: the oldest state is lost, the
        // newest kept.
        if (mReached.size() >= kMaxReachedStates) mReached.pop_front();
        mReached.push_back(requested);
        current = requested;
    }
    if (current == xsShutdown) return false;
    if (mContext) xmpp_run_once(mContext, static_cast<unsigned long>(timeout));
    return true;
}

void XMPPImpl_native::_enterState(int32_t state) {
    switch (state) {
        case xsInit: {
            int32_t current;
            {
                CriticalSectionLock lock(mLock);
                current = mCurrentState;
            }
            // The context is created once and lives until xsShutdown; entering again would
            // overwrite mContext and lose the old one.
            if (current != xsNone) {
                ZEV_LOG_ERROR("Trying to initialize xmpp context from invalid state (%d)!\n", current);
                _setRequested(xsError);
                break;
            }
            initializeLibraryOnce();
            mContext = xmpp_ctx_new(nullptr, nullptr);
            _setRequested(mContext ? xsConnecting : xsError);
            break;
        }
        case xsConnecting:
            _startConnection();
            break;
        case xsConnected:
            // Handlers belong to a connection, and each attempt makes a new one, so this is added
            // again every time xsConnected is entered.
            xmpp_handler_add(mConnection, &XMPPImpl_native::_onMessage, nullptr, "message", nullptr, this);
            break;
        case xsDisconnecting: {
            bool hadWork;
            {
                CriticalSectionLock lock(mLock);
                hadWork = !mOutgoing.empty() || !mPresences.empty();
                if (hadWork) {
                    mOutgoing.clear();
                    mReceived.clear();
                    mPresences.clear();
                }
            }
            if (hadWork) {
                __zev_assert(__FILE__, __LINE__, "!hasSomethingToSend");
                ZEV_LOG_WARNING("Has something to send, but disconnect break this process!\n");
            }
            // This only begins closing the stream. The end is reported to _onConnection, which
            // then requests xsDisconnected.
            if (mConnection) xmpp_disconnect(mConnection);
            break;
        }
        case xsDisconnected:
            // The release happens here rather than in _onConnection, because that callback is
            // still running inside the library on this very connection.
            _releaseConnection();
            break;
        // The failed connection is kept for now; the next _startConnection or the shutdown
        // releases it.
        case xsError:
            break;
        case xsShutdown:
            if (mContext) xmpp_stop(mContext);
            _releaseConnection();
            // The connection was made from this context, so the context has to be freed after it.
            if (mContext) xmpp_ctx_free(mContext);
            mContext = nullptr;
            break;
        default:
            __zev_assert(__FILE__, __LINE__, "unknown xmpp state");
            break;
    }
}

void XMPPImpl_native::_startConnection() {
    int32_t current;
    Credentials credentials;
    {
        CriticalSectionLock lock(mLock);
        current = mCurrentState;
        // Copied as a whole under the lock, so the library calls below run without it while the
        // owner may change the display name or custom info.
        credentials = mCredentials;
    }
    if (current == xsConnecting) {
        ZEV_LOG_ERROR("Failed to try to connect, already connecting!\n");
        return;
    }
    // Every attempt starts with a fresh connection, and one left over from xsError is released
    // first. mEstablished is reset so that an early end is not taken for the loss of a working
    // connection.
    _releaseConnection();
    mEstablished = false;
    mConnection = mContext ? xmpp_conn_new(mContext) : nullptr;
    if (!mConnection) {
        _setRequested(xsError);
        return;
    }
    // TLS before authentication, and the server's certificate verified against the trusted roots.
    xmpp_conn_set_flags(mConnection, XMPP_CONN_FLAG_MANDATORY_TLS);
    if (!credentials.caFile.empty()) xmpp_conn_set_cafile(mConnection, credentials.caFile);
    xmpp_conn_set_jid(mConnection, credentials.userJID);
    xmpp_conn_set_pass(mConnection, credentials.password);
    // Only the low 16 bits count, and zero selects the standard port: 5223 stays 5223, while 0 and
    // 65536 both lead to 5222.
    const unsigned short port = static_cast<unsigned short>(credentials.customPort & 0xFFFF);
    // With no host given, the library finds the server from the domain of the JID.
    const int result = xmpp_connect_client(mConnection, credentials.host.empty() ? nullptr : credentials.host.c_str(),
                                           port ? port : kStandardClientPort, &XMPPImpl_native::_onConnection, this);
    // XMPP_EOK only means the attempt has begun; success or failure comes later through
    // _onConnection.
    if (result != XMPP_EOK) _setRequested(xsError);
}

void XMPPImpl_native::_releaseConnection() {
    if (!mConnection) return;
    xmpp_conn_release(mConnection);
    // Clearing the pointer makes a second call do nothing, as when xsShutdown follows
    // xsDisconnected.
    mConnection = nullptr;
}

void XMPPImpl_native::_onConnection(xmpp_conn_t*, xmpp_conn_event_t status, int error,
                                    xmpp_stream_error_t* streamError, void* userData) {
    XMPPImpl_native* self = static_cast<XMPPImpl_native*>(userData);
    // Runs inside xmpp_run_once, so it only requests a state; process() enters it on the next pass
    // and adds the message handler there.
    if (status == XMPP_CONN_CONNECT && error == 0) {
        self->mEstablished = true;
        self->_setRequested(xsConnected);
        return;
    }
    if (error == 0 && status != XMPP_CONN_FAIL && status != XMPP_CONN_DISCONNECT) return;
    if (error != 0)
        ZEV_LOG_ERROR("some error happened! error code: %d\n", error);
    else if (status == XMPP_CONN_FAIL)
        ZEV_LOG_ERROR("connection filed!\n");
    // The library ends the stream on a stream error without an error code of its own.
    if (streamError)
        ZEV_LOG_ERROR("additional error info from stream_error: error type: %d, error text: %s\n",
                      static_cast<int>(streamError->type), streamError->text ? streamError->text : "(null)");
    // An attempt that never got connected (no TLS offered, a failed handshake or certificate check, refused
    // credentials) ends closed, whatever error the library names; the owner tells it from a drop by the
    // connected state it never saw. An established connection that ends with a library error (a stream error,
    // the server's shutdown among them, or a socket error) has failed; one closed without an error has dropped.
    const bool failed = status == XMPP_CONN_FAIL || (self->mEstablished && (error != 0 || streamError));
    // Cleared only after failed has been worked out from it.
    self->mEstablished = false;
    self->_setRequested(failed ? xsError : xsDisconnected);
}

// Every path returns 1, because a zero would make the library remove the handler and later
// messages would go unseen.
int XMPPImpl_native::_onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userData) {
    XMPPImpl_native* self = static_cast<XMPPImpl_native*>(userData);
    xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(stanza, "body");
    if (!body) {
        // A room sends its subject, without a body, to everyone who joins it: nothing for the chat.
        if (xmpp_stanza_get_child_by_name(stanza, "subject")) return 1;
        ZEV_LOG_ERROR("Message received but has no 'body' attribute! Skipped...\n");
        return 1;
    }
    const char* type = xmpp_stanza_get_type(stanza);
    if (!type) {
        ZEV_LOG_ERROR("Message received but has no 'type' attribute! Skipped...\n");
        return 1;
    }
    if (strcmp(type, "error") == 0) {
        xmpp_stanza_t* errorChild = xmpp_stanza_get_child_by_name(stanza, "error");
        xmpp_stanza_t* textChild = errorChild ? xmpp_stanza_get_child_by_name(errorChild, "text") : nullptr;
        char* text = textChild ? xmpp_stanza_get_text(textChild) : nullptr;
        ZEV_LOG_ERROR("Message received, but 'type' attribute is 'error'! Error is '%s'. Message skipped...\n",
                      text ? text : "(null)");
        // xmpp_stanza_get_text allocates its result, which has to be freed through the context of
        // the stanza.
        if (text) xmpp_free(xmpp_stanza_get_context(stanza), text);
        return 1;
    }

    // Only refers to the body, which belongs to the stanza and is not ours after the handler
    // returns; what the chat needs has to be in the record by then.
    StropheMessage message(body);
    SimpleString<128> userJID;
    SimpleString<128> systemJID;
    {
        CriticalSectionLock lock(self->mLock);
        userJID = self->mCredentials.userJID;
        systemJID = self->mCredentials.systemJID;
    }
    AbstractMessageResponse record;
    // A false result drops the message without a log line.
    if (!record.setup(message, userJID, systemJID)) return 1;
    // For a room message this is the room's JID with the sender's nickname after the slash.
    const char* from = xmpp_stanza_get_from(stanza);
    assignText(record.senderJID, from);

    xmpp_stanza_t* delay = xmpp_stanza_get_child_by_name(stanza, "delay");
    // Rooms mark replayed history with a delay stamp naming when the message was first sent. Using
    // it keeps old messages from looking new; live ones carry no such element.
    const char* stamp = delay ? xmpp_stanza_get_attribute(delay, "stamp") : nullptr;
    int32_t seconds = 0;
    if (stamp && parseDelayStamp(stamp, &seconds)) record.time = seconds;

    // Locked only once the record is complete, so popMessage cannot meet a half-filled one.
    CriticalSectionLock lock(self->mLock);
    self->mReceived.push_back(record);
    return 1;
}

void XMPPImpl_native::_sendQueued() {
    std::deque<Presence> presences;
    std::deque<AbstractMessageResponse> messages;
    Credentials credentials;
    {
        CriticalSectionLock lock(mLock);
        if (mPresences.empty() && mOutgoing.empty()) return;
        // Swapping empties both queues at once and lets the lock go before the library is called,
        // so the owner's calls are not held up by the sending.
        presences.swap(mPresences);
        messages.swap(mOutgoing);
        credentials = mCredentials;
    }
    // Presences go first, so a join queued together with a message reaches the room ahead of it; a
    // room refuses messages from those who have not joined.
    for (const Presence& presence : presences) _sendPresence(presence, credentials);
    for (const AbstractMessageResponse& message : messages) _sendMessage(message);
}

void XMPPImpl_native::_sendPresence(const Presence& presence, const Credentials& credentials) {
    xmpp_stanza_t* stanza = xmpp_presence_new(mContext);
    if (presence.unavailable) xmpp_stanza_set_type(stanza, "unavailable");
    // Without a room the stanza has no "to" and tells the server about the user's general
    // availability.
    if (!presence.roomJid.empty()) {
        // The user id is the nickname in the room.
        SimpleString<256> to;
        to.format("%s/%s", presence.roomJid.c_str(), credentials.userId.c_str());
        xmpp_stanza_set_to(stanza, to);
        // A join carries the MUC element; standard servers refuse a join without it.
        if (!presence.unavailable) xmpp_stanza_set_ns(addChild(mContext, stanza, "x"), kMucNamespace);
    }
    // The library writes the stanza into its own send queue and does not take over our reference,
    // hence the release that follows.
    xmpp_send(mConnection, stanza);
    xmpp_stanza_release(stanza);
}

void XMPPImpl_native::_sendMessage(const AbstractMessageResponse& message) {
    // The stanza itself is "groupchat" whatever the target; the caller's type travels as an
    // attribute of the body.
    xmpp_stanza_t* stanza = xmpp_message_new(mContext, "groupchat", message.targetJID, nullptr);
    xmpp_stanza_t* body = addChild(mContext, stanza, "body");
    // The display name is sent both plain and in base64. The extra byte leaves room for the
    // terminator, and keeps the buffer from being empty when the name is.
    std::vector<char> nameBase64(base64::getEncodedLength(message.displayName.length()) + 1, 0);
    base64::encode(message.displayName.c_str(), message.displayName.length(), nameBase64.data(),
                   static_cast<uint32_t>(nameBase64.size()));
    char version[16];
    snprintf(version, sizeof(version), "%d", kChatVersion);
    xmpp_stanza_set_attribute(body, "type", message.type);
    xmpp_stanza_set_attribute(body, "targetJID", message.targetJID);
    xmpp_stanza_set_attribute(body, "userId", message.userId);
    xmpp_stanza_set_attribute(body, "_userJID", message.userJID);
    xmpp_stanza_set_attribute(body, "displayName", message.displayName);
    xmpp_stanza_set_attribute(body, "customInfo", message.customInfo);
    xmpp_stanza_set_attribute(body, "displayName_base64", nameBase64.data());
    xmpp_stanza_set_attribute(body, "version", version);
    // Tells the receiver how to read the text below, which sendMessage encoded before queueing it.
    xmpp_stanza_set_attribute(body, "encode", "base64");
    xmpp_stanza_t* text = xmpp_stanza_new(mContext);
    xmpp_stanza_set_text(text, message.messageBody.c_str());
    // The body takes over the text node as the stanza took over the body, so the single release at
    // the end frees all three.
    xmpp_stanza_add_child_ex(body, text, 0);
    xmpp_send(mConnection, stanza);
    xmpp_stanza_release(stanza);
}

}  // namespace chat
