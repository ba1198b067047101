#pragma once

#include <cstdint>

struct GSQueue;

namespace plist {
class Element;
}

// The player's account identity on the device and the start-up conversation with the servers: the
// account file "z", the define service's parameters (event 118), the "proto_gs_api/application/start"
// request (events 32, 38 and 106) and the 14 sign-in services (event 117). Main thread only.
namespace account_new {

enum Service : int32_t {
    sGameCenter = 0,
    sFacebook,
    sKongregate,
    sArmorGames,
    sVK,
    sRambler,
    sFotostrana,
    sRBKgames,
    sForgamer,
    sMailru,
    sChrome,
    sSteam,
    sIdnet,
    sOk,
    numServices,
};

enum ServiceState : int32_t {
    ssDisconnected = 0,
    ssSigningIn,
    ssSigningOut,
    ssRequestingStatus,
    ssStatusReceived,
    ssConnecting,
    ssConnected,
    numServiceStates,
};

constexpr const char* kVersion = "2.5.0";
constexpr const char* kStartAction = "proto_gs_api/application/start";
constexpr const char* kAccountFileName = "z";

bool init();
void shutdown();
bool authenticate();
// What a start-up that found no server left undone: asks the define service again when its parameters never came
// and no request for them is pending. Its answer publishes them (EVENT_DEFINE_SERVICE_PARAMS) and authenticates
// unless the account already is. Answers whether it asked.
bool requestMissingControlParams();

// The account id is not empty.
bool hasId();
// The account id; "" when none.
const char* getId();
bool isExistEarlier();
bool isFirstStart();
// The define-service parameters; null until an answer was parsed.
plist::Element* getControlParams();
void setRequestQueue(GSQueue* queue);
// Sets the account id (at most 63 characters): every service "Disconnected", EVENT_ACCOUNT_ID_CHANGED,
// and with save the account file is written.
void _setAuthenticatedID(const char* id, bool save = false);
void changeAccount(const char* id);

bool signInService(int32_t service);
bool connectService(int32_t service);
bool signOutService(int32_t service);
// numServiceStates for an invalid service.
int32_t getServiceState(int32_t service);
plist::Element* getServiceStatusInfo(int32_t service);
const char* getServiceName(int32_t service);
const char* getServiceStateName(int32_t state);

// The account file's name: "z", or with the publisher's suffixes.
const char* getAccountFileName();
bool _load();
bool _save();

// Event handlers (80, 100, 104).
void onEvent(unsigned char event, void* data);

}  // namespace account_new

#ifdef ZEV_TEST_HOOKS
namespace account_new::testing {

// Test builds only: the parameters of the next event 118 (the module takes the tree; null releases it),
// and a forgotten account id without an event.
void setControlParams(plist::Element* params);
void clearId();

}  // namespace account_new::testing
#endif
