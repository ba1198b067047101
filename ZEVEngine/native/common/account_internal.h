#pragma once

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/tools/simple_string.h"

struct GSRequest;

namespace GSProtocol {
struct Response;
}

// State shared by the account module's files.
namespace account_new::internal {

struct ServiceRecord {
    int32_t state = ssDisconnected;
    GSRequest* request = nullptr;
    plist::Element* signInData = nullptr;  // the social login's answer
    plist::Element* statusInfo = nullptr;  // a copy of the last status answer
};

struct State {
    SimpleString<64> accountId;
    SimpleString<128> fileName;
    bool firstStart = false;
    bool rewrite = false;
    bool existEarlier = false;
    GSQueue* ownQueue = nullptr;
    GSQueue* gameQueue = nullptr;
    GSRequest* startRequest = nullptr;
    SimpleString<512> pendingDefineUrl;
    plist::Element* controlParams = nullptr;
    // EVENT_ACCOUNT_AUTHENTICATED was posted since init: a define-service answer asked again authenticates no more.
    bool authenticated = false;
    SimpleString<256> updateUrl;
    ServiceRecord services[numServices];
};

State& state();
GSQueue* queueInUse();
// Sets the state and posts EVENT_ACCOUNT_SERVICE_STATE when it changed.
void setServiceState(int32_t service, int32_t serviceState);
void disconnectAndSave(int32_t service);
// Cancels the service's pending request; its cancellation is not taken for an answer.
void cancelServiceRequest(int32_t service);
void releaseServiceData(int32_t service);
// Handles event 80 for a service's pending request; false when the answer is none of theirs.
bool onServiceAnswer(const GSProtocol::Response& response);
void onGameCenterStatus();
// The platform's publisher, platform::numPublishers when it names none.
int32_t currentPublisher();
// The id as log lines show it: whether there is one, never its value.
const char* idForLog(const char* id);

}  // namespace account_new::internal
