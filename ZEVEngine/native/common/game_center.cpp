/*
 * Keeps a copy of the platform's Game Center state and reports its changes as engine events. Login
 * and logout only pass a request to the platform; the stored state changes when the platform calls
 * onStatusChanged, which rereads the player and then fires the event. Queries for state, name and
 * id answer from the one shared state, which init fills and shutdown clears.
 */
#include "ZEVEngine/native/common/game_center.h"

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

struct State {
    bool loggedIn = false;
    bool supported = false;
    SimpleString<256> playerName;
    SimpleString<128> playerId;
};

State gState;

// The platform text cut to the field's size.
template <uint32_t N>
void take(SimpleString<N>& field, const platform::DeviceText& text) {
    // One character is left for the terminating zero: with N = 128, a text of 200 bytes is cut to
    // 127.
    field.assign(text.c_str(), text.length() < N ? text.length() : N - 1);
}

// The name and id of a logged-in player on a supported device, else empty.
void readPlayer() {
    // Clearing comes first, so after a logout or a failed query the previous player's data doesn't
    // remain.
    gState.playerName.clear();
    gState.playerId.clear();
    if (!gState.loggedIn || !gState.supported) return;
    platform::DeviceText text;
    if (platform::gameCenterGetPlayerName(text)) take(gState.playerName, text);
    text.clear();
    if (platform::gameCenterGetPlayerId(text)) take(gState.playerId, text);
}

}  // namespace

namespace game_center {

void init() {
    gState = State{};
    // The callback is installed before the state is read, so a change between the two steps isn't
    // missed.
    platform::gameCenterSetStatusCallback(&onStatusChanged);
    gState.loggedIn = platform::gameCenterIsLoggedIn();
    gState.supported = platform::gameCenterIsSupported();
    if (!gState.supported) ZEV_LOG_WARNING("Game Center is not supported on this device!\n");
    // A player already signed in when the engine starts is known by name at once.
    readPlayer();
}

void shutdown() {
    // The callback goes first, so that no late report fills the state again after it is cleared.
    platform::gameCenterSetStatusCallback(nullptr);
    gState = State{};
}

// Fires the event on each report, even when the login state stays the same. The state and the
// player are updated first, so a listener already reads the new values.
void onStatusChanged(bool loggedIn, bool cancelled) {
    ZEV_LOG_INFO("loggedInStatusChanged: %d->%d! %s\n", gState.loggedIn, loggedIn, cancelled ? "(cancelled)" : "");
    gState.loggedIn = loggedIn;
    gState.supported = platform::gameCenterIsSupported();
    readPlayer();
    // A login outranks the cancelled flag, which matters only when the player isn't logged in.
    const GameCenterStatus status = loggedIn ? gcsLoggedIn : cancelled ? gcsCancelled : gcsLoggedOut;
    event::fire(EVENT_GAME_CENTER_STATUS, reinterpret_cast<void*>(status));
}

bool isSupported() { return gState.supported; }

bool isLoggedIn() { return gState.loggedIn; }

bool login() {
    if (gState.loggedIn) {
        ZEV_LOG_WARNING("Attempt to login was ignored, because player is laready logged in.\n");
        return false;
    }
    if (!platform::gameCenterLogin()) {
        ZEV_LOG_ERROR("Fail to login to Game Center! Unknown error!\n");
        return false;
    }
    // True means only that the platform took the request; isLoggedIn() changes with the next
    // status report.
    return true;
}

bool logout() {
    if (!gState.loggedIn) {
        ZEV_LOG_WARNING("Attempt to logout was ignored, because player is not logged in.\n");
        return false;
    }
    // The stored name and id stay as they are until onStatusChanged reports the logout.
    if (!platform::gameCenterLogout()) {
        ZEV_LOG_ERROR("Fail to logout from Game Center! Unknown error!\n");
        return false;
    }
    return true;
}

const char* getPlayerId() {
    if (!gState.loggedIn) ZEV_LOG_WARNING("Request Player ID without logged in!\n");
    // Points into the shared state, so the text changes with the next status report.
    return gState.playerId.c_str();
}

const char* getPlayerName() {
    if (!gState.loggedIn) ZEV_LOG_WARNING("Request Player Name without logged in!\n");
    return gState.playerName.c_str();
}

bool showAchievemntsUI() {
    if (!gState.loggedIn) {
        ZEV_LOG_WARNING("To show achievements UI you must login first!\n");
        return false;
    }
    return platform::gameCenterShowAchievementsUI();
}

bool areAchievementsLoaded() { return false; }

double getAchievementProgress(const char*) { return 0; }

bool updateAchievementProgress(const char*, double) { return false; }

}  // namespace game_center
