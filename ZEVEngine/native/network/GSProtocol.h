#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/NetworkAPI.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

namespace plist {
class Element;
}

// The game-server request layer: signed request envelopes in queues, driven once per frame on update
// queue 0, each request reported exactly once as EVENT_GS_REQUEST_FINISHED with a GSProtocol::Response.
// Main thread only.

// The argument list of a request: ordered key/value pairs whose values are bytes.
using KeyValues = gs_protocol::KeyValues;

void addKeyValue(KeyValues& list, const char* key, const char* value);
void addKeyValueBytes(KeyValues& list, const char* key, uint32_t keyLength, const void* value, uint32_t valueLength);
void addKeyValueData(KeyValues& list, const char* key, const void* bytes, uint32_t length);
// The value is the raw bytes of the wide text, four bytes per character, without terminator.
void addKeyValueW(KeyValues& list, const char* key, const wchar_t* text);
// The value is the message serialised.
void addKeyValueMessage(KeyValues& list, const char* key, const google::protobuf::MessageLite& message);
void clearKeyValues(KeyValues& list);
bool isKeyValuesEmpty(const KeyValues& list);

struct GSQueue;
using GSURL = SimpleString<512>;

// One request; its address is the request handle.
struct GSRequest : NetworkAPI::Transfer {
    bool slow;
    GSQueue* queue;  // null once removed
    int32_t attempts;
    int32_t startTime;  // seconds since 1970 when the current attempt started
    float retryDelay;
    bool finishing;  // its EVENT_GS_REQUEST_FINISHED is being delivered
};

#define GS_HANDLE_INVALID (static_cast<GSRequest*>(nullptr))

struct GSQueue {
    GSRequest** requests;
    uint32_t count;
    uint32_t capacity;  // 1 to 32
    bool parallel;      // false: only the first request may run
    uint32_t timeout;   // seconds for one attempt
    bool autoDestroy;
    bool removeMarked;
    NetworkAPI::DataBuffer* buffers;  // two per capacity slot
    uint32_t numBuffers;
    int32_t maxAttempts;
    int32_t slowThreshold;  // seconds; 0 = off
};

namespace GSProtocol {

constexpr uint32_t kMaxQueues = 16;
constexpr uint32_t kMaxRequests = 64;
constexpr uint32_t kMaxQueueCapacity = 32;
constexpr uint32_t kReceiveBufferSize = 32768;
constexpr uint32_t kResponseArenaSize = 32768;

// The record of events 80 and 83; valid only during the dispatch, a listener copies what it keeps.
struct Response {
    enum Status : int32_t {
        sCompleted = 0,
        sFailed = 1,
        sCancelled = 2,
        sConnectionError = 3,
        sConnectionTimeout = 4,
        sUndecided = 5,
    };

    Response(GSRequest* request, GSQueue* queue, const char* url, int32_t resultCode,
             const TransferStats* stats = nullptr);

    GSRequest* request;
    GSQueue* queue;
    const char* url;
    int32_t status;
    const uint8_t* data;
    uint32_t dataSize;
    plist::Element* info;
    int32_t errorCode;
    const char* errorName;
    const char* errorMessage;
    int32_t resultCode;
    int32_t attempt;
    TransferStats stats;
};

// Data of EVENT_GS_CONNECTION_STATE.
struct ConnectionState {
    int32_t state;  // always 0: connection trouble
    const char* url;
};

// Locally made error codes.
constexpr int32_t kErrorUnknown = -1;
constexpr int32_t kErrorInvalidResponse = -100;
constexpr int32_t kErrorNoConnection = -101;
constexpr int32_t kErrorServiceUnavailable = 503;

class NetworkAPIListener : public NetworkAPI::Listener {
public:
    void onRequestFinished(NetworkAPI::Transfer* request, int32_t status, int32_t httpCode, const char* errorText,
                           int32_t resultCode) override;
};

bool init();
void shutdown();

GSQueue* createQueue(uint32_t capacity, bool parallel, uint32_t timeout, int32_t maxAttempts, bool autoDestroy);
// Marks the queue; the next frame destroys it with its requests (without events).
bool removeQueue(GSQueue* queue);
bool cancelQueue(GSQueue* queue);
bool hasQueue(GSQueue* queue);
GSQueue* getDefaultQueue();
void setQueueSlowThreshold(GSQueue* queue, int32_t seconds);

// actionOrURL: a path relative to the secure base URL (with or without a leading "/") or a full URL
// beginning with "http". The arguments are copied at once.
GSRequest* makeRequest(const char* actionOrURL, const KeyValues& args, GSQueue* queue);
bool cancelRequest(GSRequest* handle);

// out must be empty; answers false (logged) for an empty action or a URL of 512 characters or more.
bool constructURL(GSURL& out, const char* actionOrURL, bool secure);
const char* getBaseUrl(bool secure);

// Seconds since 1970 by the server's clock; never goes back.
int64_t getServerTimeCurrent();
// The last server time taken from an answer; 0 before the first.
int64_t getLastServerTime();
// getServerTimeCurrent once an answer has set the clock, else 0; one look at the clock for both.
int64_t getServerTimeCurrentIfSet();
bool isDebug();

// Steps of the layer, exposed for the update queue and the event bus.
void update(float step);
void onEvent(unsigned char event, void* data);

// Envelope steps.
bool initClientInfo();
void updateClientInfoAccount();
bool buildRequest(gs_protocol::Request& envelope, const char* url, const KeyValues& args);

}  // namespace GSProtocol
