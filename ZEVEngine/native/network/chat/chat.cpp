/*
 * Keeps the player connected to the chat: it asks for credentials, hands them to the transport,
 * enters the rooms and passes decrypted messages on as events. update() drives it, counting down
 * to reconnects and retries, taking the transport's state changes into gStateMirror and popping
 * incoming messages. Answers to requests arrive in onRequestFinished(), which matches them by
 * handle to the credentials or to a room. On a first connection a room is entered after its
 * history has come. init() has to run before the rest, and the functions share their state through
 * the globals below.
 */
#include "ZEVEngine/native/network/chat/chat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/chat/Xmpp.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/utf8.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace chat {
namespace {

// Seconds until the retry after an established connection was lost; a failed attempt waits for
// gErrorReconnectDelay instead.
constexpr float kDropReconnectDelay = 0.2f;
// More than the transport keeps between two frames.
constexpr int32_t kMaxStateChangesPerFrame = 32;
constexpr uint32_t kMaxMessageCharacters = 1024;
constexpr uint32_t kMaxMessageBytes = 1024;
constexpr uint32_t kMaxFilterText = 31;
// The payload key every client of the same chat shares; a setting with this default.
constexpr uint32_t kDefaultPayloadKey = 0x2F6B1C93;

struct StoredCredentials {
    Credentials transport;
    SimpleString<128> globalChatJID;
    SimpleString<64> groupChatDomain;
    SimpleString<64> clientDomain;
    SimpleString<32> country;
};

Xmpp* gXmpp = nullptr;
// numXmppStates is no real state, so the first one taken from the transport differs from it and
// gets handled.
int32_t gStateMirror = numXmppStates;
bool gReconnect = true;
// 1 until an available presence has gone to the server. sendPresenceToRooms() compares against it
// and skips a general presence that would change nothing.
int32_t gGeneralPresenceUnavailable = 1;
float gBackgroundLifetime = 5.0f;
float gErrorReconnectDelay = 3.0f;
// The longest pause before credentials refused again and again are asked for once more.
float gCredentialsRetryCeiling = 300.0f;
int32_t gCredentialsRefusals = 0;  // refusals in a row since the last credentials came
float gBackgroundReconnectDelay = 2.0f;
uint32_t gPayloadKey = kDefaultPayloadKey;
CriticalSection* gLock = nullptr;
// Zero means that no credentials request is running; isConnecting() and connect() rely on this.
services::RequestHandle gRequestCredentialsHandle = 0;
StoredCredentials gCredentials;
std::array<ChatRoom, kNumChatRooms> gChatRooms;
bool gConnectionError = false;
float gReconnectCountdown = 0.0f;
// One countdown serves all rooms: when it ends, update() asks again for each auto-join room that
// still lacks its history.
float gHistoryRetryCountdown = 0.0f;
// Set by disconnect(), so that the xsDisconnected that follows is taken as asked for and not as a
// drop.
bool gUserDisconnect = false;
// Set when an established connection closes unasked. The next xsConnected then re-enters the
// joined rooms without loading their histories again.
bool gDropped = false;
// The running attempt reached the connected state; a close before that is a failed attempt, not a drop.
bool gAttemptConnected = false;
uint64_t gBackgroundStart = 0;
std::vector<std::wstring> gWords;
std::wstring gDelimiters = L" ,.";
wchar_t gReplacement = 0;

bool validRoom(int32_t index) { return index >= 0 && index < static_cast<int32_t>(gChatRooms.size()); }

void readSettings() {
    // The current value is passed as the default here and in the numeric reads below. This one
    // goes through an int, so the lifetime is in whole seconds.
    gBackgroundLifetime = static_cast<float>(services::getSettingInt(
        "network.chat_lifetime_in_bg", static_cast<int32_t>(gBackgroundLifetime)));
    gBackgroundReconnectDelay = services::getSettingFloat(
        "network.chat_reconnect_on_disconnected_in_background_timeout", gBackgroundReconnectDelay);
    gErrorReconnectDelay = static_cast<float>(services::getSettingInt(
        "network.chat_reconnect_on_error_timeout", static_cast<int32_t>(gErrorReconnectDelay)));
    gCredentialsRetryCeiling = static_cast<float>(services::getSettingInt(
        "network.chat_credentials_retry_ceiling", static_cast<int32_t>(gCredentialsRetryCeiling)));
    gPayloadKey = static_cast<uint32_t>(
        services::getSettingInt("network.chat_payload_key", static_cast<int32_t>(gPayloadKey)));
    gCredentials.transport.host = services::getSettingString("network.chat_host", settings::get(settings::siChatHost));
    gCredentials.transport.caFile =
        services::getSettingString("network.chat_ca_file", settings::get(settings::siChatCAFile));
}

void resetRooms() { gChatRooms.fill(ChatRoom{}); }

void postEvent(unsigned char eventId, void* data) { event::fire(eventId, data); }

void _onConnectionFailed() {
    CriticalSectionLock lock(gLock);
    gConnectionError = true;
    postEvent(EVENT_CHAT_CONNECTION_RESULT, nullptr);
    // A countdown that is already running is left alone, so repeated failures do not push the next
    // attempt further away.
    if (gReconnect && gReconnectCountdown <= 0.0f) gReconnectCountdown = gErrorReconnectDelay;
}

bool onGotCredentials() {
    if (!gXmpp) {
        ZEV_ASSERT(gXmpp);
        ZEV_LOG_ERROR("Failed to try to connect, xmpp not initialized!\n");
        return false;
    }
    return gXmpp->connect(gCredentials.transport);
}

// Needs a transport. Callers check gXmpp themselves or rely on isConnected(), which is false after
// shutdown() because the state mirror is reset together with gXmpp.
void sendRoomPresence(ChatRoom& room, bool unavailable) {
    gXmpp->sendPresence(room.jid, unavailable);
    room.unavailable = unavailable ? 1 : 0;
}

void requestAutoJoinHistories() {
    for (int32_t i = 0; i < kNumChatRooms; ++i) {
        if (!gChatRooms[i].jid.empty() && gChatRooms[i].autoJoin) getChatRoomHistory(i);
    }
}

void sendPresenceToRooms(bool unavailable) {
    if (gGeneralPresenceUnavailable != (unavailable ? 1 : 0)) {
        gXmpp->sendPresence("", unavailable);
        gGeneralPresenceUnavailable = unavailable ? 1 : 0;
    }
    // Leaving goes to each room that has a JID, but entering goes to the auto-join rooms alone;
    // others are entered through setRoomAvailable() or after their history has come.
    for (ChatRoom& room : gChatRooms) {
        if (!room.jid.empty() && (unavailable || room.autoJoin)) sendRoomPresence(room, unavailable);
    }
}

// The connection is going away without a drop's quick return: the joined rooms are marked to be joined again,
// and nothing counts as joined or loaded until then.
void leaveRoomsForReconnect() {
    for (ChatRoom& room : gChatRooms) {
        if (room.jid.empty()) continue;
        // The old mark is kept: after a second failed attempt in a row the room is already
        // unavailable, and without the "or" it would no longer be joined again.
        room.rejoin = room.rejoin || room.unavailable == 0;
        room.historyLoaded = false;
    }
}

// The failure is reported, so the next connection is a first one again (event 111, presences and histories sent
// afresh), also when it follows a drop.
void onAttemptFailed() {
    // Has to come before the loop that sets unavailable to 1, because it reads that flag to find
    // the joined rooms.
    leaveRoomsForReconnect();
    for (ChatRoom& room : gChatRooms) room.unavailable = 1;
    gGeneralPresenceUnavailable = 1;
    gDropped = false;
    // An xsError followed by an xsDisconnected of the same attempt is reported once; connect()
    // clears the flag for the next attempt.
    if (!gConnectionError) _onConnectionFailed();
}

void _onStateChanged(int32_t state) {
    switch (state) {
        case xsConnecting:
            gAttemptConnected = false;
            break;
        case xsConnected:
            gAttemptConnected = true;
            if (gReconnect) gUserDisconnect = false;
            if (!gDropped) {
                if (gGeneralPresenceUnavailable) {
                    gXmpp->sendPresence("", false);
                    gGeneralPresenceUnavailable = 0;
                }
                // This sends just the history requests. The presence that enters a room follows in
                // onHistoryAnswer(), so the old messages are delivered before the room is entered.
                for (int32_t i = 0; i < kNumChatRooms; ++i) {
                    ChatRoom& room = gChatRooms[i];
                    if (room.jid.empty() || !(room.autoJoin || room.rejoin)) continue;
                    room.rejoin = false;
                    getChatRoomHistory(i);
                }
                postEvent(EVENT_CHAT_CONNECTION_RESULT, nullptr);
            } else {
                gDropped = false;
                if (!gGeneralPresenceUnavailable) gXmpp->sendPresence("", false);
                // Joined rooms keep unavailable at 0 through a drop, which is how they are found
                // here. Leaving and entering again ends with the flag back at 0.
                for (ChatRoom& room : gChatRooms) {
                    if (room.jid.empty() || room.unavailable != 0) continue;
                    sendRoomPresence(room, true);
                    sendRoomPresence(room, false);
                }
            }
            break;
        case xsDisconnected:
            if (gUserDisconnect) {
                gUserDisconnect = false;
                postEvent(EVENT_CHAT_DISCONNECTED, nullptr);
            } else if (!gAttemptConnected) {
                // Closed before it ever connected (no TLS, a refused certificate or password): retried at the
                // error's pace, never at the quick return of a drop.
                onAttemptFailed();
            } else {
                // The rooms are deliberately not touched: their flags tell the next xsConnected
                // which ones to re-enter.
                if (gReconnectCountdown <= 0.0f) gReconnectCountdown = kDropReconnectDelay;
                gDropped = true;
            }
            break;
        case xsError:
            onAttemptFailed();
            break;
        default:
            break;
    }
}

int32_t _findRoomBySender(const AbstractMessageResponse& message) {
    if (message.senderJID.empty()) return -1;
    for (int32_t i = 0; i < kNumChatRooms; ++i) {
        const ChatRoom& room = gChatRooms[i];
        // The room's JID is compared as a prefix, so the room "lobby@chat" is found for the sender
        // "lobby@chat/ann". The first match in index order wins.
        if (!room.jid.empty() && strncmp(room.jid, message.senderJID, room.jid.length()) == 0) return i;
    }
    return -1;
}

// Common end of live, history and own private messages. System messages are plain and have to come
// from the system JID or a room entry's JID, compared in full; the others are decrypted in place
// and dropped when that fails.
void onNewMessageIn(AbstractMessageResponse& message) {
    if (strcmp(message.type, "system") == 0) {
        bool trusted = strcmp(message.senderJID, gCredentials.transport.systemJID) == 0;
        for (const ChatRoom& room : gChatRooms) trusted = trusted || strcmp(message.senderJID, room.jid) == 0;
        if (!trusted) {
            ZEV_LOG_ERROR("got system message from non-system jid! sender jid is: '%s'\n", message.senderJID.c_str());
            return;
        }
    } else if (!decryptMessage(&message, gPayloadKey)) {
        return;
    }
    // The event carries the address of the caller's local record, so a handler that needs the
    // message later has to copy it.
    postEvent(EVENT_CHAT_MESSAGE_RECEIVED, &message);
}

// The pause before the next request after refusals in a row: the error delay, doubled per refusal after the
// first, up to the ceiling.
float credentialsRetryDelay() {
    float delay = gErrorReconnectDelay;
    // With a delay of 3 and a ceiling of 300 the pauses are 3, 6, 12 and so on to 192 for the
    // seventh refusal; the eighth gives 384, cut to 300. Stopping at the ceiling also keeps the
    // value from growing without end.
    for (int32_t i = 1; i < gCredentialsRefusals && delay < gCredentialsRetryCeiling; ++i) delay *= 2.0f;
    // A ceiling set below the error delay does not shorten the pause: a delay of 3 with a ceiling
    // of 2 still gives 3.
    return std::min(delay, std::max(gCredentialsRetryCeiling, gErrorReconnectDelay));
}

void onCredentialsAnswer(bool completed, plist::Elem answer) {
    if (!completed || !answer) {
        ++gCredentialsRefusals;
        _onConnectionFailed();
        // Replaces the flat error delay that _onConnectionFailed() may just have set, so this has
        // to come after it.
        if (gReconnect) gReconnectCountdown = credentialsRetryDelay();
        return;
    }
    gCredentialsRefusals = 0;
    Credentials& c = gCredentials.transport;
    c.serverUrl = answer.getElem("web_socket_connection_url").getString("");
    c.userJID = answer.getElem("jid").getString("");
    c.systemJID = answer.getElem("system_chat").getString("");
    c.password = answer.getElem("password").getString("");
    c.customPort = answer.getElem("custom_port").getInt(0);
    // Without this key the earlier timeout stays, while the fields above fall back to empty or 0.
    if (plist::Elem timeout = answer.getElem("chat_runtime_timeout")) c.runtimeTimeout = timeout.getInt(c.runtimeTimeout);
    gCredentials.globalChatJID = answer.getElem("global_chat").getString("");
    gCredentials.groupChatDomain = answer.getElem("group_chat_domain").getString("");
    gCredentials.clientDomain = answer.getElem("client_domain").getString("");
    onGotCredentials();
}

void onHistoryAnswer(int32_t roomIndex, bool completed, plist::Elem answer) {
    ChatRoom& room = gChatRooms[roomIndex];
    if (!completed) {
        // historyLoaded stays false, and that is what makes update() pick this room when the
        // countdown ends.
        gHistoryRetryCountdown = gErrorReconnectDelay;
        return;
    }
    for (int32_t i = 0; answer && i < answer.getNumElems(); ++i) {
        plist::Elem body = answer.getElemByIndex(i).getElem("body");
        PlistMessage entry(body);
        AbstractMessageResponse message;
        if (!message.setup(entry, gCredentials.transport.userJID, gCredentials.transport.systemJID)) continue;
        const char* stamp = entry.getAttribute("utc_timestamp");
        // setup() stamped the message with the current server time; the entry's own time replaces
        // it when there is one.
        if (stamp && *stamp) message.time = static_cast<int32_t>(strtol(stamp, nullptr, 10));
        message.chatRoomId = roomIndex;
        onNewMessageIn(message);
    }
    if (answer && !room.jid.empty() && gXmpp) sendRoomPresence(room, false);
    // A completed request without an answer element also counts as loaded, though no presence is
    // sent for it.
    room.historyLoaded = true;
    // The event data is the room index itself stored in the pointer, not an address to read from.
    postEvent(EVENT_CHAT_ROOM_HISTORY, reinterpret_cast<void*>(static_cast<intptr_t>(roomIndex)));
}

// Lower-cases A to Z and the Cyrillic capitals, the way the filter compares.
void lowerCase(std::wstring& text) {
    for (wchar_t& ch : text) {
        // Both alphabets have their small letters 32 places higher: 0x0410 becomes 0x0430. One
        // character stays one character, so positions in the lowered copy are valid in the
        // original too.
        if ((ch >= L'A' && ch <= L'Z') || (ch >= 0x0410 && ch <= 0x042F)) ch = static_cast<wchar_t>(ch + 32);
    }
}

bool isDelimiter(wchar_t ch) { return gDelimiters.find(ch) != std::wstring::npos; }

}  // namespace

void init(const char* userId, const char* displayName, bool reconnect) {
    // Makes a second init() start afresh instead of registering the handlers twice.
    shutdown();
    readSettings();
    gCredentialsRefusals = 0;
    gReconnect = reconnect;
    gBackgroundStart = zev_time::getTicks();
    gLock = createCriticalSection();
    resetRooms();
    // An answer to a credentials request from before this init() no longer matches and is ignored.
    gRequestCredentialsHandle = 0;
    assignText(gCredentials.transport.userId, userId);
    setUserDisplayName(displayName);
    gCredentials.transport.customInfo.clear();
    vary::addHandler(&chat::update, 0);
    event::subscribeHandler(EVENT_APP_ENTER_BACKGROUND, &chat::onEvent);
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &services::onRequestFinishedEvent);
    gXmpp = Xmpp::create();
    gStateMirror = numXmppStates;
}

void shutdown() {
    if (gXmpp) {
        // The update queue and the event bus call into chat under their own locks: leave them first.
        event::unsubscribeHandler(EVENT_APP_ENTER_BACKGROUND, &chat::onEvent);
        event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &services::onRequestFinishedEvent);
        vary::removeHandler(&chat::update);
        CriticalSectionLock lock(gLock);
        resetRooms();
        Credentials& c = gCredentials.transport;
        c.serverUrl.clear();
        c.userId.clear();
        c.displayName.clear();
        c.userJID.clear();
        c.systemJID.clear();
        // With the JID and password empty, the next connect() has to ask for new credentials.
        c.password.clear();
        c.customInfo.clear();
        c.customPort = 0;
        // The transport ends itself on its own thread.
        Xmpp* xmpp = gXmpp;
        // The pointer is cleared before the release, so code that checks gXmpp does not reach a
        // transport that is ending.
        gXmpp = nullptr;
        xmpp->release();
        gStateMirror = numXmppStates;
    }
    // The lock taken above was let go at the end of its block; the section must not be held when
    // it is destroyed.
    if (gLock) destroyCriticalSection(gLock);
    gLock = nullptr;
}

void setSwearingConfig(plist::Elem root) {
    gWords.clear();
    gReplacement = 0;
    gDelimiters = L" ,.";
    plist::Elem words = root.getElem("words");
    for (int32_t i = 0; i < words.getNumElems(); ++i) {
        std::wstring word;
        utf8ToWstring(words.getElemByIndex(i).getString(""), &word);
        // An empty word would be found at each position without moving the search on, and the
        // filter's loop would not end.
        if (word.empty()) continue;
        if (word.size() > kMaxFilterText) word.resize(kMaxFilterText);
        // Matching is done on lower-cased text, so the word is kept lower-cased too.
        lowerCase(word);
        gWords.push_back(word);
    }
    std::wstring delimiters;
    utf8ToWstring(root.getElem("delimeters").getString(""), &delimiters);
    if (!delimiters.empty()) gDelimiters = delimiters.substr(0, kMaxFilterText);
    std::wstring replacement;
    utf8ToWstring(root.getElem("replaceWith").getString(""), &replacement);
    if (!replacement.empty()) gReplacement = replacement[0];
}

// The result lives in a static string, so the pointer holds until the next call. Words are
// searched in a lower-cased copy while the original spelling is edited at the same positions.
const char* _checkForLengthAndSwearing(const char* text) {
    static std::string result;
    std::wstring output;
    utf8ToWstring(text ? text : "", &output);
    if (output.size() > kMaxMessageCharacters) {
        ZEV_LOG_WARNING("Message is too long (%d), cutting to (%d)...\n!", static_cast<int32_t>(output.size()),
                        kMaxMessageCharacters);
        output.resize(kMaxMessageCharacters);
    }
    if (!gWords.empty()) {
        std::wstring work = output;
        lowerCase(work);
        for (const std::wstring& word : gWords) {
            size_t at = work.find(word);
            while (at != std::wstring::npos) {
                const size_t end = at + word.size();
                // A word counts when it stands between delimiters or text ends. With "bad" and
                // '*', "Bad, badge" becomes "***, badge": the second match ends before 'g', which
                // is no delimiter.
                const bool whole = (at == 0 || isDelimiter(work[at - 1])) && (end == work.size() || isDelimiter(work[end]));
                if (!whole) {
                    at = work.find(word, end);
                    continue;
                }
                if (gReplacement) {
                    for (size_t i = at; i < end; ++i) work[i] = output[i] = gReplacement;
                    // Going on after the replaced part matters when a word consists of the
                    // replacement character itself; a search from the same place would find it
                    // forever.
                    at = work.find(word, end);
                } else {
                    work.erase(at, word.size());
                    output.erase(at, word.size());
                    // The rest of the text has moved up to this position, so the search goes on
                    // from here and not from the old end.
                    at = work.find(word, at);
                }
            }
        }
    }
    result.clear();
    wstringToUtf8(output, &result);
    return result.c_str();
}

bool connect(const char* country) {
    if (gStateMirror == xsConnected || gStateMirror == xsConnecting || gRequestCredentialsHandle) {
        ZEV_LOG_WARNING("is already connected (%d) or in connecting (%d)!\n", gStateMirror == xsConnected ? 1 : 0,
                        gRequestCredentialsHandle || gStateMirror == xsConnecting ? 1 : 0);
        return true;
    }
    if (!gXmpp) return false;
    bool countryChanged = false;
    if (country && *country) {
        // A null or empty country keeps the last one, which is how the reconnect in update() calls
        // this. A different country makes the stored credentials useless and forces a new request.
        countryChanged = strcmp(country, gCredentials.country) != 0;
        assignText(gCredentials.country, country);
    }
    gConnectionError = false;
    gReconnectCountdown = 0.0f;
    if (!gCredentials.transport.userJID.empty() && !gCredentials.transport.password.empty() && !countryChanged) {
        return onGotCredentials();
    }
    gRequestCredentialsHandle =
        services::requestCredentials(gCredentials.country.empty() ? nullptr : gCredentials.country.c_str());
    if (!gRequestCredentialsHandle) {
        ZEV_ASSERT(gRequestCredentialsHandle != 0);
        _onConnectionFailed();
        return false;
    }
    return true;
}

void disconnect() {
    if (gRequestCredentialsHandle) {
        const services::RequestHandle handle = gRequestCredentialsHandle;
        services::cancelRequest(handle);
        gRequestCredentialsHandle = 0;
        gCredentialsRefusals = 0;  // the user's cancel is no refusal
    }
    if (!gXmpp) return;
    // The presences have to go out while the connection still stands, so they come before the
    // transport's disconnect().
    if (isConnected()) sendPresenceToRooms(true);
    gUserDisconnect = true;
    gXmpp->disconnect();
}

void setAvailable() {
    if (!isConnected()) return;
    sendPresenceToRooms(false);
    requestAutoJoinHistories();
}

void setUnavailable() {
    if (isConnected()) sendPresenceToRooms(true);
}

// Reads the state mirror, which update() brings up to date, so it can lag behind the transport
// until the next update().
bool isConnected() { return gStateMirror == xsConnected; }
bool isConnecting() { return gRequestCredentialsHandle != 0 || gStateMirror == xsConnecting; }
bool hasConnectionError() { return gConnectionError; }

bool isBusy() {
    if (isConnecting()) return true;
    for (const ChatRoom& room : gChatRooms) {
        // An auto-join room counts as busy until its history is loaded, also while there is no
        // connection.
        if (!room.jid.empty() && room.autoJoin && (room.historyRequest || !room.historyLoaded)) return true;
    }
    return false;
}

bool setChatRoom(const char* jid, int32_t index, bool autoJoin) {
    if (!validRoom(index)) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < gChatRooms.size()");
        return false;
    }
    if (!gXmpp) {
        ZEV_ASSERT(gXmpp);
        ZEV_LOG_ERROR("Failed to set chat room, xmpp not initialized!\n");
        return false;
    }
    const char* newJid = jid ? jid : "";
    ChatRoom& room = gChatRooms[index];
    // Setting the same JID again changes nothing, not even the auto-join flag.
    if (strcmp(room.jid, newJid) == 0) return true;
    // The old room is left before its JID is overwritten, as the presence needs that JID.
    if (isConnected() && !room.jid.empty()) sendRoomPresence(room, true);
    // With the handle forgotten, a late answer for the old room matches no entry and cannot fill
    // the new one.
    room.historyRequest = 0;
    room.historyLoaded = false;
    assignText(room.jid, newJid);
    room.autoJoin = autoJoin;
    room.unavailable = 1;
    if (isConnected() && !room.jid.empty() && (autoJoin || room.historyWanted)) {
        getChatRoomHistory(index);
        room.historyWanted = false;
    }
    return true;
}

const char* getChatRoom(int32_t index) {
    if (!validRoom(index)) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < gChatRooms.size()");
        return nullptr;
    }
    return gChatRooms[index].jid;
}

bool getChatRoomHistory(int32_t roomIndex) {
    if (!validRoom(roomIndex)) {
        __zev_assert(__FILE__, __LINE__, "roomIndex >= 0 && roomIndex < gChatRooms.size()");
        return false;
    }
    ChatRoom& room = gChatRooms[roomIndex];
    if (room.jid.empty()) {
        // The wish is remembered, and setChatRoom() asks for the history once the entry gets a JID
        // while connected.
        room.historyWanted = true;
        return false;
    }
    room.historyLoaded = false;
    // A new request replaces the handle of one still running, so just the latest answer is used.
    room.historyRequest = services::requestHistory(room.jid);
    if (!room.historyRequest) {
        __zev_assert(__FILE__, __LINE__, "gChatRooms[roomIndex].historyRequest != 0");
        ZEV_LOG_ERROR("couldn't get chat history for room '%s', room number: %d\n", room.jid.c_str(), roomIndex);
        return false;
    }
    return true;
}

void setRoomAvailable(int32_t roomId, bool requestHistory) {
    if (!(validRoom(roomId) && gXmpp)) {
        __zev_assert(__FILE__, __LINE__, "roomId >= 0 && roomId < gChatRooms.size() && gXmpp");
        return;
    }
    ChatRoom& room = gChatRooms[roomId];
    if (!isConnected() || room.jid.empty()) return;
    // Enters the room at once, without waiting for a history and whatever its auto-join flag says.
    sendRoomPresence(room, false);
    if (requestHistory) getChatRoomHistory(roomId);
}

bool isRoomReady(int32_t roomId) {
    if (!validRoom(roomId)) {
        __zev_assert(__FILE__, __LINE__, "roomId >= 0 && roomId < gChatRooms.size()");
        return false;
    }
    return isConnected() && !gChatRooms[roomId].jid.empty() && gChatRooms[roomId].historyLoaded;
}

bool isChatRoomAvailable(int32_t index) {
    if (!validRoom(index)) {
        __zev_assert(__FILE__, __LINE__, "index >= 0 && index < gChatRooms.size()");
        return false;
    }
    // Tells which presence was sent last, not whether a connection exists: the flag stays 0
    // through a drop.
    return !gChatRooms[index].jid.empty() && gChatRooms[index].unavailable == 0;
}

bool sendRoomMessage(int32_t roomId, const char* type, const char* text) {
    if (!(validRoom(roomId) && gXmpp)) {
        __zev_assert(__FILE__, __LINE__, "roomId >= 0 && roomId < gChatRooms.size() && gXmpp");
        return false;
    }
    const char* filtered = _checkForLengthAndSwearing(text);
    // The filter limits characters, this limits bytes: 600 two-byte letters pass the first limit
    // but are 1200 bytes long.
    const uint32_t length = utf8PrefixLength(filtered, static_cast<uint32_t>(strlen(filtered)), kMaxMessageBytes);
    // Text that is empty, or that the filter removed completely, counts as sent; decryptMessage()
    // would refuse its payload anyway.
    if (length == 0) return true;
    // encryptMessage() measures its text with strlen, so the cut text needs a copy with its own
    // terminator.
    const std::string kept(filtered, length);
    const Credentials& c = gCredentials.transport;
    uint32_t payloadLength = 0;
    uint8_t* payload = encryptMessage(c.userId, c.userJID, c.displayName, kept.c_str(), gPayloadKey, &payloadLength);
    if (!payload) return false;
    const bool sent = gXmpp->sendMessage(gChatRooms[roomId].jid, type ? type : "", payload, payloadLength);
    zev_free(payload);
    return sent;
}

bool sendPrivateMessage(const char* targetJid, const char* type, const char* text) {
    if (!gXmpp) return false;
    const Credentials& c = gCredentials.transport;
    uint32_t payloadLength = 0;
    uint8_t* payload = encryptMessage(c.userId, c.userJID, c.displayName, text ? text : "", gPayloadKey, &payloadLength);
    if (!payload) return false;
    const char* target = targetJid ? targetJid : "";
    if (!gXmpp->sendMessage(target, type ? type : "", payload, payloadLength)) {
        zev_free(payload);
        return false;
    }
    // The sender gets its own private message too.
    AbstractMessageResponse own;
    // The copy takes the scrambled payload, since onNewMessageIn() decrypts it like a received
    // message. Its time comes from the local clock.
    own.setup(c.userId, c.userJID, c.displayName, target, type ? type : "",
              static_cast<int32_t>(zev_time::getSecondsSince1970()), payload, payloadLength, false, c.customInfo);
    zev_free(payload);
    onNewMessageIn(own);
    return true;
}

void setUserDisplayName(const char* name) {
    assignText(gCredentials.transport.displayName, name);
    // The transport needs the same name: payloads are signed with the stored one, and a receiver
    // checks the signature against the name that comes with the message.
    if (gXmpp) gXmpp->setDisplayName(gCredentials.transport.displayName);
}

void setCustomInfoValue(const char* key, const char* value) {
    std::string info = gCredentials.transport.customInfo.c_str();
    if (key && *key && !info.empty()) {
        const size_t at = info.find(key);
        // The old entry goes together with its comma and the new one is added at the end: setting
        // lvl to 6 in "lvl=5,clan=7," gives "clan=7,lvl=6,". An empty value just removes the
        // entry.
        if (at != std::string::npos) {
            const size_t comma = info.find(',', at);
            info.erase(at, comma == std::string::npos ? std::string::npos : comma - at + 1);
        }
    }
    if (value && *value) {
        if (!info.empty() && info.back() != ',') info += ',';
        info += std::string(key ? key : "") + "=" + value + ",";
    }
    assignText(gCredentials.transport.customInfo, info.c_str());
    if (gXmpp) gXmpp->setCustomInfo(gCredentials.transport.customInfo);
}

const char* getUserJID() { return gCredentials.transport.userJID; }
const char* getSystemJID() { return gCredentials.transport.systemJID; }
const char* getGlobalChatJID() { return gCredentials.globalChatJID; }
const char* getGroupChatDomain() { return gCredentials.groupChatDomain; }
const char* getPrivateChatDomain() { return gCredentials.clientDomain; }

void update(float dt) {
    if (gXmpp && app::isInBackground() && (isConnected() || isConnecting()) &&
        zev_time::getElapsedMs(gBackgroundStart) >= gBackgroundLifetime * 1000.0) {
        ZEV_LOG_INFO("Disconnecting chat in background, %f seconds passed\n", gBackgroundLifetime);
        // Has to come before disconnect(), which sets the rooms unavailable and would hide which
        // ones were joined.
        leaveRoomsForReconnect();
        disconnect();
        if (gReconnect && gReconnectCountdown <= 0.0f) gReconnectCountdown = gBackgroundReconnectDelay;
    }
    // The countdown stands still while the app is not active, so a chat closed in the background
    // comes back after the player does.
    if (gReconnectCountdown > 0.0f && app::isActive()) {
        gReconnectCountdown -= dt;
        if (gReconnectCountdown <= 0.0f) connect(nullptr);
    }
    if (gHistoryRetryCountdown > 0.0f) {
        gHistoryRetryCountdown -= dt;
        if (gHistoryRetryCountdown <= 0.0f) {
            for (int32_t i = 0; i < kNumChatRooms; ++i) {
                const ChatRoom& room = gChatRooms[i];
                if (!room.jid.empty() && room.autoJoin && !room.historyLoaded && !room.historyRequest) {
                    getChatRoomHistory(i);
                }
            }
        }
    }
    // Every state the transport reached since the last frame, in order; a handler may release the transport.
    for (int32_t i = 0; gXmpp && i <= kMaxStateChangesPerFrame; ++i) {
        const int32_t state = gXmpp->takeReachedState();
        // Once no change is left, the transport answers its current state, which equals the mirror
        // and ends the loop.
        if (state == gStateMirror) break;
        gStateMirror = state;
        _onStateChanged(state);
    }
    if (gStateMirror != xsConnected || !gXmpp) return;
    AbstractMessageResponse message;
    while (gXmpp && gXmpp->popMessage(message)) {
        // Gives -1 for a sender outside the rooms, as with a private message.
        message.chatRoomId = _findRoomBySender(message);
        onNewMessageIn(message);
    }
}

void onEvent(unsigned char eventId, void*) {
    if (eventId == EVENT_APP_ENTER_BACKGROUND) gBackgroundStart = zev_time::getTicks();
}

void onRequestFinished(services::RequestHandle handle, bool completed, plist::Elem answer) {
    // Zero stands for "no request" in the stored handles, so a zero handle would match an idle
    // one.
    if (!handle) return;
    if (handle == gRequestCredentialsHandle) {
        onCredentialsAnswer(completed, answer);
        // Cleared after the answer is handled, so until then isConnecting() stays true and a
        // connect() starts no second request.
        gRequestCredentialsHandle = 0;
        return;
    }
    for (int32_t i = 0; i < kNumChatRooms; ++i) {
        if (gChatRooms[i].historyRequest != handle) continue;
        onHistoryAnswer(i, completed, answer);
        // Cleared after a failed answer as well, because the retry in update() skips rooms whose
        // request still counts as running.
        gChatRooms[i].historyRequest = 0;
        return;
    }
}

}  // namespace chat
