// The account's sign-in services: signing in and out, status and connect requests and their answers.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ZEVEngine/native/common/account_internal.h"
#include "ZEVEngine/native/common/game_center.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/tools.h"

namespace account_new {

using namespace internal;

namespace {

// Indexed by Service, so the order must follow the enum. The names are also the keys under
// "Services" in the account file: changing one would lose a stored connection of that service.
const char* const kServiceNames[numServices] = {"GameCenter", "Facebook", "Kongregate", "ArmorGames", "VK",
                                                "Rambler",    "Fotostrana", "RBKgames", "Forgamer",  "Mailru",
                                                "Chrome",     "Steam",    "Idnet",      "ok"};
// Indexed by ServiceState, so a new state needs its text at the same position.
const char* const kStateNames[numServiceStates] = {"Disconnected", "SigningIn",  "SigningOut", "RequestingStatus",
                                                   "StatusReceived", "Connecting", "Connected"};

constexpr const char* kGameCenterCheck = "proto_gs_api/credentials/apple_gc/check";
constexpr const char* kGameCenterConnect = "proto_gs_api/credentials/apple_gc/connect";
constexpr const char* kFacebookCheck = "proto_gs_api/credentials/facebook/check";
constexpr const char* kFacebookConnect = "proto_gs_api/credentials/facebook/connect";
constexpr const char* kKongregateConnect = "proto_gs_api/credentials/kongregate/connect";
constexpr const char* kArmorGamesConnect = "proto_gs_api/credentials/armorgames/connect";

enum Publisher : int32_t {
    pKongregate = 1,
    pFacebook = 2,
    pArmorGames = 3,
};

// A web portal whose connect request takes its values from the publisher's parameters.
struct PortalValue {
    // The request's name for the value, which can differ from the portal's own name in parameter:
    // VK's viewer_id is sent as player_id.
    const char* argument;
    const char* parameter;
};
struct Portal {
    int32_t service;
    int32_t publisher;
    bool raw;
    const char* action;
    // Entries not given in the table are zero-filled, and a null argument ends the loops over
    // them. Rambler fills all five, so those loops also test the index.
    PortalValue values[5];
    // What is logged when a value is missing or the request cannot be made ("\n": an entry without a text).
    const char* missingText;
    const char* requestFailText;
};

// One row is what connecting a portal needs: connectService finds it by service and connectPortal
// does the rest. A row applies only under its own publisher.
const Portal kPortals[] = {
    {sVK, 5, true, "proto_gs_api/credentials/vk/connect", {{"player_id", "viewer_id"}},
     "Fail to connect VK service, because player ID is empty!\n", "Fail to request VK service status, fail to make request!\n"},
    {sRambler, 6, true, "proto_gs_api/credentials/rambler/connect",
     {{"player_id", "user_id"}, {"game_id", "game_id"}, {"slug", "slug"}, {"timestamp", "timestamp"}, {"sig", "sig"}},
     "Fail to connect RAMBLER service, because params is invalid!\n",
     "Fail to request RAMBLER service status, fail to make request!\n"},
    {sFotostrana, 7, true, "proto_gs_api/credentials/fotostrana/connect", {{"player_id", "viewerId"}},
     "Fail to connect FS service, because player ID is empty!\n", "Fail to request FS service status, fail to make request!\n"},
    {sRBKgames, 8, false, "proto_gs_api/credentials/rbkgames/connect", {{"player_id", "user_id"}},
     "Fail to connect RBKgames service, because user ID is empty!\n",
     "Fail to request RBKgames service status, fail to make request!\n"},
    {sForgamer, 9, false, "proto_gs_api/credentials/forgamer/connect", {{"player_id", "user_id"}},
     "Fail to connect Forgamer service, because user ID is empty!\n",
     "Fail to request Forgamer service status, fail to make request!\n"},
    {sMailru, 10, false, "proto_gs_api/credentials/mailru/connect", {{"player_id", "uid"}},
     "Fail to connect Mailru service, because player ID is empty!\n",
     "Fail to request Mailru service status, fail to make request!\n"},
    {sChrome, 11, false, "proto_gs_api/credentials/webstore/connect", {{"player_id", "player_id"}}, "\n", "\n"},
    {sOk, 15, true, "proto_gs_api/credentials/ok/connect", {{"player_id", "logged_user_id"}},
     "Fail to connect OK service, because player ID is empty!\n", "Fail to request OK service status, fail to make request!\n"},
};

bool isValidService(int32_t service) { return service >= 0 && service < numServices; }

// A missing parameter and an empty one both come back as an empty string, so callers need only
// test empty().
std::string publisherParam(const char* name, bool raw) {
    if (raw) {
        char buffer[256] = "";
        return platform::getPublisherParamRaw(name, buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
    }
    platform::DeviceText text;
    return platform::getPublisherParam(name, text) ? std::string(text.c_str()) : std::string();
}

// "True" is sent only for connects made while changeAccount runs; every other connect sends
// "False".
void addRewrite(KeyValues& args) { addKeyValue(args, "rewrite", state().rewrite ? "True" : "False"); }

// Sends the request on the queue in use; with it made the service is "Connecting" (or the given state).
bool send(int32_t service, const char* action, const KeyValues& args, int32_t sentState = ssConnecting) {
    GSRequest* request = GSProtocol::makeRequest(action, args, queueInUse());
    if (!request) return false;
    // Recorded before the state event goes out. onServiceAnswer later finds the service by this
    // pointer and picks the answer's handler by the state: RequestingStatus for a check,
    // Connecting for a connect.
    state().services[service].request = request;
    setServiceState(service, sentState);
    return true;
}

bool fail(int32_t service) {
    disconnectAndSave(service);
    return false;
}

bool connectGameCenter() {
    if (!game_center::isLoggedIn()) return fail(sGameCenter);
    KeyValues args;
    addKeyValue(args, "player_id", game_center::getPlayerId());
    addKeyValueW(args, "display_name", utf8ToWstring(game_center::getPlayerName()).c_str());
    addRewrite(args);
    if (send(sGameCenter, kGameCenterConnect, args)) return true;
    ZEV_LOG_ERROR("Fail to connect Game Center service, fail to make request to url: '%s'\n", kGameCenterConnect);
    return fail(sGameCenter);
}

bool connectFacebook() {
    std::string fid, token, email;
    // Under the Facebook publisher the user's data comes from its parameters; elsewhere it is the
    // answer that onFacebookLogin stored in signInData. Only an empty id stops the connect, while
    // an empty token or email is sent as it is.
    if (currentPublisher() == pFacebook) {
        fid = publisherParam("uid", false);
        token = publisherParam("token", false);
        email = publisherParam("email", false);
    } else {
        plist::Elem data(state().services[sFacebook].signInData);
        fid = data.getElem("id").getString("");
        token = data.getElem("token").getString("");
        email = data.getElem("email").getString("");
    }
    if (fid.empty()) {
        ZEV_LOG_ERROR("Fail to connect Facebook service, because fbId is empty!\n");
        return fail(sFacebook);
    }
    // Drops an earlier request of this service, such as a status check still running, so its
    // answer cannot be taken for that of the connect below.
    cancelServiceRequest(sFacebook);
    KeyValues args;
    addKeyValue(args, "fid", fid.c_str());
    addKeyValue(args, "token", token.c_str());
    addKeyValue(args, "email", email.c_str());
    addRewrite(args);
    if (send(sFacebook, kFacebookConnect, args)) return true;
    ZEV_LOG_ERROR("Fail to request Facebook service status, fail to make request!\n");
    return fail(sFacebook);
}

bool connectKongregate() {
    // These early returns leave the service's state and the account file alone, unlike
    // connectPortal, where a wrong publisher also disconnects and saves. Only a request that
    // cannot be made disconnects here.
    if (currentPublisher() != pKongregate) {
        ZEV_LOG_ERROR("Fail to connect Kongregate publisher, because web publisher is not kongregate!\n");
        return false;
    }
    // Only the exact text "false" passes: a missing is_guest gives "" and counts as a guest.
    if (publisherParam("is_guest", false) != "false") {
        ZEV_LOG_INFO("Fail to connect Kongregate publisher, because user is Guest!\n");
        return false;
    }
    const std::string userId = publisherParam("user_id", false);
    const std::string authToken = publisherParam("auth_token", false);
    if (userId.empty() || authToken.empty()) {
        ZEV_LOG_ERROR("Fail to connect Kongregate publisher, because user_id or auth_token are invalid!\n");
        return false;
    }
    KeyValues args;
    addKeyValue(args, "user_id", userId.c_str());
    addKeyValue(args, "auth_token", authToken.c_str());
    addKeyValue(args, "display_name", publisherParam("user_name", false).c_str());
    addRewrite(args);
    if (send(sKongregate, kKongregateConnect, args)) return true;
    ZEV_LOG_ERROR("Fail to connect Kongregate publisher, fail to make request to url: '%s'\n", kKongregateConnect);
    return fail(sKongregate);
}

bool connectArmorGames() {
    if (currentPublisher() != pArmorGames) {
        ZEV_LOG_ERROR("Fail to connect Armor Games publisher, because web publisher is not Armor Games!\n");
        return false;
    }
    const std::string userId = publisherParam("user_id", false);
    if (userId.empty()) {
        ZEV_LOG_ERROR("Fail to connect Armor Games publisher, because user_id is invalid!\n");
        return false;
    }
    KeyValues args;
    addKeyValue(args, "user_id", userId.c_str());
    addRewrite(args);
    if (send(sArmorGames, kArmorGamesConnect, args)) return true;
    ZEV_LOG_ERROR("Fail to connect Armor Games publisher, fail to make request to url: '%s'\n", kArmorGamesConnect);
    return fail(sArmorGames);
}

bool connectPortal(const Portal& portal) {
    std::string values[5];
    bool complete = currentPublisher() == portal.publisher;
    // Reading stops at the first empty value and is skipped altogether under another publisher.
    // For Rambler without a slug, i = 2 clears complete, so timestamp and sig are not read and
    // nothing is sent.
    for (int i = 0; complete && i < 5 && portal.values[i].argument; ++i) {
        values[i] = publisherParam(portal.values[i].parameter, portal.raw);
        complete = !values[i].empty();
    }
    if (!complete) {
        ZEV_LOG_ERROR("%s", portal.missingText);
        return fail(portal.service);
    }
    cancelServiceRequest(portal.service);
    KeyValues args;
    for (int i = 0; i < 5 && portal.values[i].argument; ++i) addKeyValue(args, portal.values[i].argument, values[i].c_str());
    addRewrite(args);
    if (send(portal.service, portal.action, args)) return true;
    ZEV_LOG_ERROR("%s", portal.requestFailText);
    return fail(portal.service);
}

// Called by the sign-in and again on each Game Center status event. Not being logged in and
// failing to make the request end the same way: Disconnected and saved.
bool requestGameCenterStatus() {
    if (game_center::isLoggedIn()) {
        cancelServiceRequest(sGameCenter);
        KeyValues args;
        addKeyValue(args, "player_id", game_center::getPlayerId());
        if (send(sGameCenter, kGameCenterCheck, args, ssRequestingStatus)) return true;
        ZEV_LOG_ERROR("Fail to request Game Center service status, fail to make request to url: '%s'\n", kGameCenterCheck);
    }
    return fail(sGameCenter);
}

bool signInGameCenter() {
    if (!game_center::isSupported()) {
        ZEV_LOG_WARNING("Fail to connect Game Center, it's not supported\n");
        return fail(sGameCenter);
    }
    if (game_center::isLoggedIn()) return requestGameCenterStatus();
    // Set before login(), so a status event that arrives during the call is not overwritten with
    // SigningIn. Once the login is under way, EVENT_GAME_CENTER_STATUS carries on with
    // requestGameCenterStatus.
    setServiceState(sGameCenter, ssSigningIn);
    if (game_center::login()) return true;
    return fail(sGameCenter);
}

void onFacebookLogin(bool success, const void* bytes, uint32_t length) {
    ServiceRecord& record = state().services[sFacebook];
    plist::Element* answer = success && bytes && length ? plist::loadFromMemory(bytes, length, nullptr) : nullptr;
    if (answer) {
        if (record.signInData) plist::releaseElement(record.signInData);
        // Kept in the record, since connectFacebook reads id, token and email from it later. The
        // record owns the tree until a new login, a sign-out or shutdown releases it.
        record.signInData = answer;
        cancelServiceRequest(sFacebook);
        KeyValues args;
        addKeyValue(args, "player_id", plist::Elem(answer).getElem("id").getString(""));
        if (send(sFacebook, kFacebookCheck, args, ssRequestingStatus)) return;
        ZEV_LOG_ERROR("Fail to request Facebook service status, fail to make request!\n");
    } else {
        ZEV_LOG_ERROR("Fail to request Facebook service status, has no response!\n");
    }
    disconnectAndSave(sFacebook);
    // Ends the platform's Facebook login as well, so that it agrees with the service's state. No
    // callback is given because the service has already been set Disconnected.
    platform::facebookLogout(nullptr);
}

bool signInFacebook() {
    // This publisher already supplies the user's id and token, so there is no login step or status
    // check and the connect goes out at once.
    if (currentPublisher() == pFacebook) return connectFacebook();
    setServiceState(sFacebook, ssSigningIn);
    if (platform::facebookLogin(&onFacebookLogin)) return true;
    return fail(sFacebook);
}

void onFacebookLogout(bool success) {
    if (success) disconnectAndSave(sFacebook);
}

void onStatusAnswer(int32_t service, const GSProtocol::Response& response) {
    ServiceRecord& record = state().services[service];
    if (response.status != GSProtocol::Response::sCompleted) {
        ZEV_LOG_ERROR("Request status for service '%s' was failed and return error code '%d' and msg '%s'\n",
                      kServiceNames[service], response.errorCode, response.errorMessage ? response.errorMessage : "");
        disconnectAndSave(service);
        return;
    }
    ZEV_ASSERT(plist::Elem(response.info).isValid());
    if (record.statusInfo) plist::releaseElement(record.statusInfo);
    // Copied because the record keeps the tree after the response has been handled. The connect is
    // not sent from here: the service rests in StatusReceived until connectService is called.
    record.statusInfo = copyPlistElement(response.info, nullptr, nullptr);
    setServiceState(service, ssStatusReceived);
}

void onConnectAnswer(int32_t service, const GSProtocol::Response& response) {
    if (response.status != GSProtocol::Response::sCompleted) {
        ZEV_LOG_ERROR("Request for connect service '%s' was failed and return error code '%d' and msg '%s'\n",
                      kServiceNames[service], response.errorCode, response.errorMessage ? response.errorMessage : "");
        disconnectAndSave(service);
        return;
    }
    plist::Elem info(response.info);
    ZEV_ASSERT(info.isValid());
    const std::string_view result = info.getElem("result").getString("");
    // Disconnected is the outcome unless the result names a connection, so an unknown text, or
    // reference_already_exists without an id, ends Disconnected.
    int32_t next = ssDisconnected;
    if (result == "success_connect" || result == "success_rewrite" || result == "already_connect") {
        next = ssConnected;
    } else if (result == "new_empty_reference") {
        _setAuthenticatedID("", true);
        next = ssConnected;
    } else if (result == "reference_already_exists") {
        const char* existing = info.getElem("exists_account_id").getString("");
        if (*existing) {
            // The reference belongs to another account, and the device switches to that one. With
            // an exists_account_id of "42" the file first gets the id 42 and no services, then the
            // lines below add this service as connected.
            _setAuthenticatedID(existing, true);
            next = ssConnected;
        }
    }
    // Follows any _setAuthenticatedID above, which set every service to Disconnected. The save is
    // repeated because the one made inside that call could not list this service.
    setServiceState(service, next);
    _save();
}

}  // namespace

namespace internal {

void setServiceState(int32_t service, int32_t serviceState) {
    ServiceRecord& record = state().services[service];
    if (record.state == serviceState) return;
    record.state = serviceState;
    // The index itself travels as the pointer value: handlers cast it back and must not
    // dereference it or take null for an absent argument, as Game Center is 0.
    event::fire(EVENT_ACCOUNT_SERVICE_STATE, reinterpret_cast<void*>(static_cast<intptr_t>(service)));
}

void disconnectAndSave(int32_t service) {
    setServiceState(service, ssDisconnected);
    _save();
}

void cancelServiceRequest(int32_t service) {
    ServiceRecord& record = state().services[service];
    GSRequest* request = record.request;
    // Taken out of the record before the cancel, so a response fired by the cancel itself matches
    // no service in onServiceAnswer.
    record.request = nullptr;
    if (request) GSProtocol::cancelRequest(request);
}

// Pointers obtained from getServiceStatusInfo are dead after this. The record's own pointers are
// set to null so that a second call releases nothing.
void releaseServiceData(int32_t service) {
    ServiceRecord& record = state().services[service];
    if (record.signInData) plist::releaseElement(record.signInData);
    if (record.statusInfo) plist::releaseElement(record.statusInfo);
    record.signInData = nullptr;
    record.statusInfo = nullptr;
}

bool onServiceAnswer(const GSProtocol::Response& response) {
    for (int32_t i = 0; i < numServices; ++i) {
        ServiceRecord& record = state().services[i];
        if (!record.request || record.request != response.request) continue;
        record.request = nullptr;
        // The state decides how the answer is read. When it has moved on meanwhile, for instance
        // because _setAuthenticatedID set the service Disconnected, the answer is consumed but
        // changes nothing.
        if (record.state == ssRequestingStatus) {
            onStatusAnswer(i, response);
        } else if (record.state == ssConnecting) {
            onConnectAnswer(i, response);
        }
        return true;
    }
    return false;
}

// Runs on login and logout alike: a login leads to a new status check even for a connected
// service, the lack of one to Disconnected.
void onGameCenterStatus() { requestGameCenterStatus(); }

}  // namespace internal

const char* getServiceName(int32_t service) { return isValidService(service) ? kServiceNames[service] : ""; }

const char* getServiceStateName(int32_t serviceState) {
    return serviceState >= 0 && serviceState < numServiceStates ? kStateNames[serviceState] : "";
}

int32_t getServiceState(int32_t service) {
    if (!isValidService(service)) {
        ZEV_LOG_ERROR("Couldn't get service state, because service is invalid: '%d'\n", service);
        return numServiceStates;
    }
    return state().services[service].state;
}

plist::Element* getServiceStatusInfo(int32_t service) {
    if (!isValidService(service)) {
        ZEV_LOG_ERROR("Couldn't get service info, because service is invalid: '%d'\n", service);
        return nullptr;
    }
    // Null until a status answer came. The tree stays the record's and is released by the next
    // status answer, a sign-out or shutdown.
    return state().services[service].statusInfo;
}

// Does not look at the current state, which signInService checks before it gets here. An index out
// of range matches no case and no portal and gives false.
bool connectService(int32_t service) {
    switch (service) {
        case sGameCenter:
            return connectGameCenter();
        case sFacebook:
            return connectFacebook();
        case sKongregate:
            return connectKongregate();
        case sArmorGames:
            return connectArmorGames();
        case sSteam:
            return false;
        case sIdnet:
            ZEV_LOG_INFO("_connectIdnet\n");
            disconnectAndSave(sIdnet);
            return false;
        default:
            for (const Portal& portal : kPortals) {
                if (portal.service == service) return connectPortal(portal);
            }
            return false;
    }
}

bool signInService(int32_t service) {
    if (!isValidService(service)) {
        ZEV_LOG_ERROR("Fail to sign in! Service is invalid: '%d'\n", service);
        ZEV_ASSERT(!"Try to sign in unknown service!");
        return false;
    }
    const int32_t current = state().services[service].state;
    // Work under way is answered in two ways: a pending status or connect request refuses the
    // call, while a login already open counts as success.
    if (current == ssConnecting || current == ssRequestingStatus) {
        ZEV_LOG_WARNING("Fail to sign in service '%s', request is in progress.", kServiceNames[service]);
        return false;
    }
    if (current == ssSigningIn) {
        ZEV_LOG_INFO("Service '%s' already signing in.", kServiceNames[service]);
        return true;
    }
    switch (service) {
        case sGameCenter:
            return signInGameCenter();
        case sFacebook:
            return signInFacebook();
        case sSteam:
        case sIdnet:
            return false;
        default:
            return connectService(service);
    }
}

bool signOutService(int32_t service) {
    if (!isValidService(service)) {
        ZEV_LOG_ERROR("Fail to sign out! Service is invalid: '%d'\n", service);
        ZEV_ASSERT(!"Try to sign out unknown service!");
        return false;
    }
    const int32_t current = state().services[service].state;
    if (current == ssDisconnected) return true;
    // Only warns: signing out from Connecting, for example, still goes on, and an answer that then
    // finds the service Disconnected or SigningOut is ignored.
    if (current != ssStatusReceived && current != ssConnected) {
        ZEV_LOG_WARNING("Signing out service '%s' from invalid state: '%s'.", kServiceNames[service], kStateNames[current]);
    }
    releaseServiceData(service);
    switch (service) {
        case sGameCenter:
            setServiceState(sGameCenter, ssSigningOut);
            // A logout that starts leaves SigningOut in place until a status event finds no login;
            // one that cannot start disconnects right here.
            if (!game_center::logout()) disconnectAndSave(sGameCenter);
            return true;
        case sFacebook:
            setServiceState(sFacebook, ssSigningOut);
            if (!platform::facebookLogout(&onFacebookLogout)) disconnectAndSave(sFacebook);
            return true;
        case sIdnet:
            ZEV_ASSERT(!"Forgot anything?");
            return false;
        default:
            disconnectAndSave(service);
            return true;
    }
}

void changeAccount(const char* id) {
    int32_t previous[numServices];
    // Taken first, since _setAuthenticatedID below disconnects every service and would leave no
    // trace of which ones to connect again.
    for (int32_t i = 0; i < numServices; ++i) previous[i] = state().services[i].state;
    _setAuthenticatedID(id, true);
    // Read by addRewrite while the requests are built inside the loop, so it can be reset as soon
    // as the loop ends, without waiting for the answers.
    state().rewrite = true;
    for (int32_t i = 0; i < numServices; ++i) {
        if (previous[i] != ssConnected) continue;
        if (i == sGameCenter && !game_center::isLoggedIn()) continue;
        connectService(i);
    }
    state().rewrite = false;
}

}  // namespace account_new
