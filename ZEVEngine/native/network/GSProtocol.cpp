/*
 * Sends game server requests through fixed pools of queues and requests. makeRequest fills the
 * shared envelope, serializes it into a buffer of the queue and appends the request; update later
 * starts it through gAPI. The back-end reports to onRequestFinished, where finishRequest either
 * schedules another attempt or turns the answer into a Response record and fires the finished
 * event, after which the request is removed. Listeners may cancel requests while an event runs, so
 * a pool handle is taken before firing and checked afterwards. init must succeed before requests
 * can be made.
 */
#include "ZEVEngine/native/network/GSProtocol.h"

#include <cstring>
#include <new>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/math/math_common.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "ZEVEngine/native/network/network_host.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

using GSProtocol::Response;

constexpr uint32_t kDataBufferReserve = 256;

// Packed in the first gNumQueues slots. destroyQueue moves the last entry into the gap, so an
// index doesn't name the same queue for long.
GSQueue* gQueues[GSProtocol::kMaxQueues];
uint32_t gNumQueues = 0;
NetworkAPI* gAPI = nullptr;
GSProtocol::NetworkAPIListener gListener;
GSQueue* gDefaultQueue = nullptr;
GSURL gBaseUrl;
GSURL gSecureBaseUrl;
// The base URL settings as read at init: the fall-backs of the define service's answer.
GSURL gDefaultBaseUrl;
GSURL gDefaultSecureBaseUrl;
// One message reused for every answer. Response records point into its strings, so they hold only
// until the next Clear.
gs_protocol::Response gResponse;
// Backs the plist of one answer; finishRequest resets it once the finished event has run, so
// listeners must copy what they keep.
plist::Allocator* gArena = nullptr;
bool gDebug = false;
MemoryPool<GSQueue> gQueuePool("GSQueue");
MemoryPool<GSRequest> gRequestPool("GSRequest");

const TransferStats kNoStats;

int32_t nowSeconds() { return static_cast<int32_t>(zev_time::getSecondsSince1970()); }

// Compares addresses only and never reads the queue, so a pointer to a queue already destroyed can
// be tested.
int32_t findQueue(const GSQueue* queue) {
    for (uint32_t i = 0; i < gNumQueues; ++i) {
        if (gQueues[i] == queue) return static_cast<int32_t>(i);
    }
    return -1;
}

// The request named by a handle taken earlier is still the same, still queued request.
bool isLive(const GSRequest* request, PoolHandle handle) {
    // The address alone proves nothing, as the pool can give the same slot to a new request; the
    // handle tells the two apart.
    return gRequestPool.resolve(handle) == request && request->queue != nullptr;
}

// Copies at most the fixed string's capacity, without the assertion of a cut.
void assignCut(GSURL& out, const char* text) {
    const uint32_t length = simple_string_impl::strlen(text);
    out.assign(text, length < out.capacity() ? length : out.capacity());
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void endWithSlash(GSURL& url) {
    if (!url.empty() && url[url.length() - 1] != '/' && url.length() < url.capacity()) url.append('/');
}

// Serves a request from the queue's own slots. With free capacities 500, 900 and 2000, a need of
// 600 takes the 900. With only 300 and 900 free and 1000 needed, the 300 is asked to grow to 1256,
// which leaves the 900 for later. Returns null when every slot is in use or the growth fails.
NetworkAPI::DataBuffer* obtainDataBuffer(NetworkAPI::DataBuffer* buffers, uint32_t numBuffers, uint32_t forSize) {
    ZEV_ASSERT(buffers && numBuffers > 0 && forSize > 0);
    if (!buffers || numBuffers == 0 || forSize == 0) return nullptr;
    // Best fit among the buffers that have storage.
    NetworkAPI::DataBuffer* chosen = nullptr;
    for (uint32_t i = 0; i < numBuffers && buffers[i].storage; ++i) {
        NetworkAPI::DataBuffer& buffer = buffers[i];
        if (!buffer.inUse && buffer.capacity >= forSize && (!chosen || buffer.capacity < chosen->capacity)) {
            chosen = &buffer;
        }
    }
    if (!chosen) {
        // The smallest free one gets new storage; an empty one only when it is the first free one met.
        for (uint32_t i = 0; i < numBuffers; ++i) {
            NetworkAPI::DataBuffer& buffer = buffers[i];
            if (buffer.inUse) continue;
            if (!buffer.storage) {
                if (!chosen) chosen = &buffer;
                if (chosen == &buffer) break;
                continue;
            }
            if (!chosen || buffer.capacity < chosen->capacity) chosen = &buffer;
        }
        if (!chosen) return nullptr;
        const uint32_t oldCapacity = chosen->capacity;
        if (!reallocBuffer(*chosen, forSize + kDataBufferReserve, false)) {
            ZEV_LOG_ERROR("Fail to enlarge GSProtocol data buffer from '%d' to '%d' bytes\n", oldCapacity,
                          forSize + kDataBufferReserve);
            return nullptr;
        }
    }
    chosen->size = 0;
    chosen->position = 0;
    chosen->inUse = true;
    return chosen;
}

// Gives the slot back to its queue and keeps the storage for reuse. With dropLarge, storage above
// kReceiveBufferSize is freed too, so one huge message doesn't hold memory for the life of the
// queue.
void freeDataBuffer(NetworkAPI::DataBuffer* buffer, bool dropLarge) {
    if (!buffer) return;
    buffer->inUse = false;
    buffer->size = 0;
    buffer->position = 0;
    if (dropLarge && buffer->capacity > GSProtocol::kReceiveBufferSize) {
        zev_free(buffer->storage);
        buffer->storage = nullptr;
        buffer->capacity = 0;
    }
}

// Takes one slot for sending and one for receiving, then serializes the shared envelope at once,
// which frees it for the next request. On failure both slots go back and the pointers are cleared,
// so the caller has only the request itself to undo.
bool fillRequestBuffers(GSRequest* request) {
    GSQueue* queue = request->queue;
    const gs_protocol::Request& envelope = GSProtocol::_getRequestEnvelope();
    const int32_t size = gAPI->getMessageSize(envelope);
    request->sendBuffer = obtainDataBuffer(queue->buffers, queue->numBuffers, static_cast<uint32_t>(size));
    if (!request->sendBuffer) {
        ZEV_LOG_ERROR("Couldn't make GS request because no free buffer for read found!\n");
        return false;
    }
    request->receiveBuffer = obtainDataBuffer(queue->buffers, queue->numBuffers, GSProtocol::kReceiveBufferSize);
    if (!request->receiveBuffer) {
        ZEV_LOG_ERROR("Couldn't make GS request because no free buffer for write found!\n");
    } else if (!gAPI->serializeMessage(envelope, *request->sendBuffer)) {
        ZEV_LOG_ERROR("Couldn't make GS request because Request serialization was failed!\n");
    } else {
        return true;
    }
    freeDataBuffer(request->sendBuffer, false);
    freeDataBuffer(request->receiveBuffer, false);
    request->sendBuffer = request->receiveBuffer = nullptr;
    return false;
}

// Takes the request out of its queue and gives it back to the pool without firing an event;
// callers that owe listeners a result fire it first.
void removeRequest(GSRequest* request) {
    if (!request) {
        ZEV_LOG_INFO("Fail to remove request, it's NULL\n");
        ZEV_ASSERT(request);
        return;
    }
    GSQueue* queue = request->queue;
    ZEV_ASSERT(request->queue != __null);
    if (request->api && gAPI) gAPI->releaseRequest(request);
    freeDataBuffer(request->sendBuffer, true);
    freeDataBuffer(request->receiveBuffer, true);
    if (queue) {
        bool finded = false;
        for (uint32_t i = 0; i < queue->count; ++i) {
            if (queue->requests[i] != request) continue;
            // Closes the gap and keeps the order, which a serial queue depends on: removing index
            // 1 of 4 moves 2 pointers down.
            std::memmove(queue->requests + i, queue->requests + i + 1, (queue->count - i - 1) * sizeof(GSRequest*));
            --queue->count;
            finded = true;
            break;
        }
        ZEV_ASSERT(finded);
    }
    request->queue = nullptr;
    request->~GSRequest();
    gRequestPool.remove(request);
}

// Drops the queue's requests silently, with no finished event; cancelQueue is the call that
// reports them. Clears gDefaultQueue if it was this one, so getDefaultQueue can return null
// afterwards.
void destroyQueue(GSQueue* queue) {
    const int32_t index = findQueue(queue);
    ZEV_ASSERT(index >= 0);
    if (index < 0) return;
    while (queue->count > 0) removeRequest(queue->requests[queue->count - 1]);
    for (uint32_t i = 0; i < queue->numBuffers; ++i) zev_free(queue->buffers[i].storage);
    zev_free(queue->buffers);
    zev_free(queue->requests);
    gQueues[index] = gQueues[--gNumQueues];
    if (queue == gDefaultQueue) gDefaultQueue = nullptr;
    queue->~GSQueue();
    gQueuePool.remove(queue);
}

// Posts EVENT_GS_REQUEST_FINISHED with status sCancelled and removes the request.
void reportCancelled(GSRequest* request) {
    Response record(request, request->queue, request->url.c_str(), -1);
    record.status = Response::sCancelled;
    const PoolHandle handle = gRequestPool.handleOf(request);
    // From here cancelRequest refuses this request and cancelQueue skips it, so a listener can't
    // make it report twice.
    request->finishing = true;
    event::fire(EVENT_GS_REQUEST_FINISHED, &record);
    if (isLive(request, handle)) removeRequest(request);
}

bool startRequest(GSRequest* request) {
    if (request->running) return true;
    if (!gAPI->createRequest(request)) {
        ZEV_LOG_ERROR("Couldn't start GS request because API init failed, url is '%s'!\n", request->url.c_str());
        return false;
    }
    request->running = true;
    ++request->attempts;
    request->startTime = nowSeconds();
    request->retryDelay = 0;
    return true;
}

bool scheduleRetry(GSRequest* request) {
    ZEV_ASSERT(request && request->queue && gAPI);
    if (!request->running || !request->queue || !gAPI) return false;
    request->running = false;
    request->slow = false;
    gAPI->releaseRequest(request);
    // The serialized bytes are kept and only rewound, so the retry sends the same message; what
    // was received is thrown away.
    request->sendBuffer->position = 0;
    request->receiveBuffer->position = 0;
    request->receiveBuffer->size = 0;
    if (request->attempts <= 1) {
        request->retryDelay = math::getRandomFloat(0.005f, 0.02f);
    } else if (request->attempts == 2) {
        request->retryDelay = math::getRandomFloat(0.2f, 0.5f);
    } else {
        request->retryDelay = math::getRandomFloat(1.0f, 2.0f);
    }
    return true;
}

bool looksLikePlist(const std::string& data) {
    return data.size() >= 9 && (data.compare(0, 8, "ZAR3_PBH") == 0 || data.find("<plist") != std::string::npos);
}

// Fills the record from a parsed answer. A success without data is still sCompleted, with data
// null and size 0, and data that doesn't look like a plist leaves info null for the listener to
// read raw.
void readAnswerEnvelope(GSRequest* request, Response& record) {
    if (gResponse.success()) {
        record.status = Response::sCompleted;
        if (gResponse.has_data()) {
            const std::string& data = gResponse.data();
            record.data = reinterpret_cast<const uint8_t*>(data.data());
            record.dataSize = static_cast<uint32_t>(data.size());
            if (looksLikePlist(data)) record.info = plist::loadFromMemory(data.data(), record.dataSize, gArena);
        }
    } else {
        record.status = Response::sFailed;
        if (gResponse.has_error()) {
            const gs_protocol::Error& error = gResponse.error();
            record.errorCode = error.code();
            record.errorName = error.name().c_str();
            record.errorMessage = error.message().c_str();
            ZEV_LOG_WARNING("Request to url '%s' returned error with code: %s (code: %d) - %s\n", request->url.c_str(),
                            record.errorName, record.errorCode, record.errorMessage);
            if (error.has_trace()) ZEV_LOG_WARNING("trace for error:\n%s\n", error.trace().c_str());
        } else {
            record.errorCode = GSProtocol::kErrorUnknown;
            record.errorName = "Error";
            record.errorMessage = "Unknown error";
        }
    }
    GSProtocol::_updateServerClock(gResponse.server_time(), gAPI->getStartTransferTime(request));
    if (gResponse.has_debug()) gDebug = gResponse.debug();
}

// Decides what a finished transfer means; answers whether the request is done (reported with event 80).
bool finishRequest(GSRequest* request, int32_t status, int32_t httpCode, const char* errorText, int32_t resultCode) {
    ZEV_ASSERT(request && request->queue && gAPI);
    // Cleared first, so a network error can't show parts of the previous answer.
    gResponse.Clear();
    Response record(request, request->queue, request->url.c_str(), resultCode, &request->stats);

    if (status != NetworkAPI::rsOK) {
        ZEV_LOG_WARNING("Request to url '%s' returned network error with result '%s' and msg '%s'!\n",
                        request->url.c_str(), NetworkAPI::getResultName(status), errorText);
        // With maxAttempts 3 the first and second failures are retried and the third is reported;
        // with 1, as in the default queue, the first is final.
        if (request->attempts < request->queue->maxAttempts) {
            const PoolHandle handle = gRequestPool.handleOf(request);
            record.attempt = request->attempts;
            event::fire(EVENT_GS_REQUEST_RETRY, &record);
            // Once a listener has cancelled the request the pointer is dead; cancelRequest has
            // already reported and removed it, so nothing is left to do here.
            if (!isLive(request, handle)) return false;
            ZEV_LOG_INFO("Try to retry request after network Error has occurred...\n");
            GSProtocol::ConnectionState state{0, request->url.c_str()};
            event::fire(EVENT_GS_CONNECTION_STATE, &state);
            if (!isLive(request, handle)) return false;
            if (scheduleRetry(request)) return false;
            record.attempt = 1;
        }
        record.errorCode = GSProtocol::kErrorNoConnection;
        record.errorName = "Error";
        if (status == NetworkAPI::rsTimeout) {
            record.status = Response::sConnectionTimeout;
            record.errorMessage = "Operation timeout";
        } else {
            record.status = Response::sConnectionError;
            record.errorMessage = "Connection error";
        }
    } else {
        const NetworkAPI::DataBuffer& received = *request->receiveBuffer;
        // Both conditions are needed: a 200 whose body doesn't parse is reported as
        // kErrorInvalidResponse, like any other code except 503.
        if (httpCode == 200 && gResponse.ParseFromArray(received.storage, static_cast<int>(received.size))) {
            readAnswerEnvelope(request, record);
        } else {
            record.status = Response::sFailed;
            record.errorName = "Error";
            if (httpCode == 503) {
                record.errorCode = GSProtocol::kErrorServiceUnavailable;
                record.errorMessage = "Service unavailable";
            } else {
                record.errorCode = GSProtocol::kErrorInvalidResponse;
                record.errorMessage = "Invalid response";
            }
            record.data = received.size ? received.storage : nullptr;
            record.dataSize = received.size;
            ZEV_LOG_WARNING("Request to url '%s' returned server error code '%d', couldn't parse response!\n",
                            request->url.c_str(), httpCode);
        }
    }

    request->finishing = true;
    event::fire(EVENT_GS_REQUEST_FINISHED, &record);
    // The plist was loaded into the arena, so it is released before the reset takes the memory
    // back.
    if (record.info) plist::releaseElement(record.info);
    gArena->reset();
    return true;
}

// Takes over the addresses sent by the define service. An https url alone sets both bases; a plain
// http url alone sets the base and puts the secure one back to its default; with neither, both
// return to the defaults read at init.
void onBaseUrlsFromDefineService(plist::Elem params) {
    const char* url = params.getElem("url").getString("");
    const char* secureUrl = params.getElem("url_secure").getString("");
    if (*url) ZEV_LOG_INFO("GSProtocol URL changed by define service to '%s'\n", url);
    if (*secureUrl) ZEV_LOG_INFO("GSProtocol secure URL changed by define service to '%s'\n", secureUrl);
    assignCut(gBaseUrl, url);
    // Only "url" given: the secure URL takes it.
    const char* secureCandidate = *secureUrl ? secureUrl : url;
    if (*secureCandidate && !startsWith(secureCandidate, "https://")) {
        // A plain address must not stand in for the secure one.
        ZEV_LOG_WARNING("GSProtocol secure URL '%s' of define service is not https, the default is kept\n",
                        secureCandidate);
        secureCandidate = "";
    }
    assignCut(gSecureBaseUrl, secureCandidate);
    // The defaults are filled in first, so they get the closing slash as well.
    if (gBaseUrl.empty()) gBaseUrl = gDefaultBaseUrl;
    if (gSecureBaseUrl.empty()) gSecureBaseUrl = gDefaultSecureBaseUrl;
    endWithSlash(gBaseUrl);
    endWithSlash(gSecureBaseUrl);
}

// Order matters: queues go first, because removing their requests still calls gAPI and returns
// slots to the pools destroyed further down. Also serves init when it fails halfway, so some of
// the state may not be set up yet.
void releaseAll() {
    while (gNumQueues > 0) destroyQueue(gQueues[gNumQueues - 1]);
    gDefaultQueue = nullptr;
    NetworkAPI::destroy(gAPI);
    gAPI = nullptr;
    GSProtocol::_getRequestEnvelope().Clear();
    gResponse.Clear();
    if (gArena) gArena->release();
    gArena = nullptr;
    gRequestPool.destroy();
    gQueuePool.destroy();
    GSProtocol::_shutdownServerClock();
}

}  // namespace

namespace GSProtocol {

Response::Response(GSRequest* request, GSQueue* queue, const char* url, int32_t resultCode, const TransferStats* stats)
    : request(request),
      queue(queue),
      url(url),
      status(sUndecided),
      data(nullptr),
      dataSize(0),
      info(nullptr),
      errorCode(0),
      errorName(""),
      errorMessage(""),
      resultCode(resultCode),
      attempt(1),
      stats(stats && stats->present ? *stats : kNoStats) {}

// Until the subscriptions are made, a failure needs only releaseAll; after that it must go through
// shutdown, which also removes the handlers.
bool init() {
    if (!gQueuePool.create(kMaxQueues) || !gRequestPool.create(kMaxRequests)) {
        releaseAll();
        return false;
    }
    gDebug = false;
    if (!initClientInfo()) {
        ZEV_LOG_ERROR("Fail to initialize GSProtocol. Coudn't fill client info!\n");
        releaseAll();
        return false;
    }
    gAPI = NetworkAPI::create(0, &gListener);
    if (!gAPI) {
        releaseAll();
        return false;
    }
    gArena = new plist::Allocator(kResponseArenaSize);
    assignCut(gDefaultBaseUrl, settings::get(settings::siGameServerUrl));
    assignCut(gDefaultSecureBaseUrl, settings::get(settings::siGameServerSecureUrl));
    gBaseUrl = gDefaultBaseUrl;
    gSecureBaseUrl = gDefaultSecureBaseUrl;
    event::subscribeHandler(EVENT_ACCOUNT_ID_CHANGED, &onEvent);
    event::subscribeHandler(EVENT_DEFINE_SERVICE_PARAMS, &onEvent);
    event::subscribeHandler(EVENT_LANGUAGE_CHANGED, &onEvent);
    vary::addHandler(&update, 0);
    // Holds up to 16 requests, runs one at a time, tries each once and stays when empty.
    gDefaultQueue = createQueue(16, false, 15, 1, false);
    if (!gDefaultQueue) {
        ZEV_LOG_ERROR("Fail to create default GS queue!\n");
        shutdown();
        return false;
    }
    if (!_initServerClock()) {
        shutdown();
        return false;
    }
    return true;
}

// The handlers are removed first, so neither update nor an event can reach the queues and gAPI
// once releaseAll has taken them down.
void shutdown() {
    vary::removeHandler(&update);
    event::unsubscribeHandler(EVENT_ACCOUNT_ID_CHANGED, &onEvent);
    event::unsubscribeHandler(EVENT_DEFINE_SERVICE_PARAMS, &onEvent);
    event::unsubscribeHandler(EVENT_LANGUAGE_CHANGED, &onEvent);
    releaseAll();
}

GSQueue* createQueue(uint32_t capacity, bool parallel, uint32_t timeout, int32_t maxAttempts, bool autoDestroy) {
    if (capacity < 1 || capacity > kMaxQueueCapacity || timeout == 0) {
        ZEV_LOG_ERROR("Couldn't create GS queue because params are invalid: capacity([1..32]) = %u, timeout(>0) = %d)!\n",
                      capacity, static_cast<int32_t>(timeout));
        return nullptr;
    }
    if (gNumQueues >= kMaxQueues || !gQueuePool.canObtain()) {
        ZEV_LOG_ERROR("Couldn't create GS queue because limit is reached (%d)!\n", static_cast<int32_t>(kMaxQueues));
        return nullptr;
    }
    // Each request holds one send and one receive slot, so a queue of 16 gets 32, and even the
    // last request to fit finds both.
    const uint32_t numBuffers = 2 * capacity;
    auto** requests = static_cast<GSRequest**>(zev_malloc(capacity * sizeof(GSRequest*)));
    auto* buffers = static_cast<NetworkAPI::DataBuffer*>(zev_malloc(numBuffers * sizeof(NetworkAPI::DataBuffer)));
    if (!requests || !buffers) {
        zev_free(requests);
        zev_free(buffers);
        ZEV_LOG_ERROR("Couldn't create GS queue because fail to allocate memory!\n");
        return nullptr;
    }
    std::memset(buffers, 0, numBuffers * sizeof(NetworkAPI::DataBuffer));
    GSQueue* queue = new (gQueuePool.obtain())
        GSQueue{requests, 0, capacity, parallel, timeout, autoDestroy, false, buffers, numBuffers, maxAttempts, 0};
    gQueues[gNumQueues++] = queue;
    return queue;
}

// Only marks the queue; update destroys it on its next run, so the pointer stays valid when a
// listener calls this in the middle of queue work. Requests still in it then go without a finished
// event.
bool removeQueue(GSQueue* queue) {
    if (findQueue(queue) < 0) {
        ZEV_LOG_ERROR("Couldn't remove GS queue, because it does not exists!\n");
        return false;
    }
    queue->removeMarked = true;
    return true;
}

// Reports and removes each waiting or running request but keeps the queue. The round limit stops a
// listener that adds a new request for every cancelled one from looping here forever.
bool cancelQueue(GSQueue* queue) {
    if (findQueue(queue) < 0) {
        ZEV_LOG_ERROR("Couldn't cancel GS queue, because it does not exists!\n");
        return false;
    }
    // A listener may cancel or add requests meanwhile: each round takes the first one not yet being reported.
    for (uint32_t guard = 0; guard < kMaxRequests && findQueue(queue) >= 0; ++guard) {
        GSRequest* next = nullptr;
        for (uint32_t i = 0; i < queue->count && !next; ++i) {
            if (!queue->requests[i]->finishing) next = queue->requests[i];
        }
        if (!next) break;
        cancelRequest(next);
    }
    return true;
}

bool hasQueue(GSQueue* queue) { return queue && findQueue(queue) >= 0; }

GSQueue* getDefaultQueue() { return gDefaultQueue; }

// Zero or less turns the slow check in update off; an unknown queue is ignored.
void setQueueSlowThreshold(GSQueue* queue, int32_t seconds) {
    if (hasQueue(queue)) queue->slowThreshold = seconds;
}

// Joins an action to the base URL with one slash: if both sides bring one, the base loses its own,
// and if neither does, one is added. Text beginning with http counts as a complete address and
// gets no base, so out must come in empty then.
bool constructURL(GSURL& out, const char* actionOrURL, bool secure) {
    if (!actionOrURL || !*actionOrURL) {
        ZEV_LOG_ERROR("Fail to construct URL because actionOrURL is invalid!\n");
        return false;
    }
    if (!startsWith(actionOrURL, "http")) out = getBaseUrl(secure);
    const uint32_t actionLength = simple_string_impl::strlen(actionOrURL);
    if (out.length() + actionLength >= out.capacity() + 1) {
        ZEV_LOG_ERROR("Couldn't construct URL because url are too long (>%d)!\n", static_cast<int32_t>(out.capacity()));
        return false;
    }
    if (!out.empty()) {
        const bool baseSlash = out[out.length() - 1] == '/';
        const bool actionSlash = actionOrURL[0] == '/';
        if (baseSlash && actionSlash) {
            out.removeLast();
        } else if (!baseSlash && !actionSlash) {
            if (out.length() + actionLength + 1 > out.capacity()) {
                ZEV_LOG_ERROR("Couldn't construct URL because url are too long (>%d)!\n",
                              static_cast<int32_t>(out.capacity()));
                return false;
            }
            out.append('/');
        }
    }
    out.append(actionOrURL);
    return true;
}

const char* getBaseUrl(bool secure) { return secure ? gSecureBaseUrl.c_str() : gBaseUrl.c_str(); }

bool isDebug() { return gDebug; }

// Only queues the request; update starts it later, so the caller has the pointer before a result
// can arrive. The limits are checked before a pool slot is taken, and a buffer failure gives the
// slot back. Relative actions go to the secure base URL.
GSRequest* makeRequest(const char* actionOrURL, const KeyValues& args, GSQueue* queue) {
    GSURL url;
    if (!constructURL(url, actionOrURL, true)) return GS_HANDLE_INVALID;
    if (!hasQueue(queue)) {
        ZEV_LOG_ERROR("Couldn't make GS request, because queue does not exists!\n");
        return GS_HANDLE_INVALID;
    }
    if (queue->count >= queue->capacity) {
        ZEV_LOG_ERROR("Couldn't make GS request because requests limit in queue was reached (%u)!\n", queue->capacity);
        for (uint32_t i = 0; i < queue->count; ++i) {
            ZEV_LOG_WARNING("request %d: %s\n", static_cast<int32_t>(i), queue->requests[i]->url.c_str());
        }
        return GS_HANDLE_INVALID;
    }
    if (!gRequestPool.canObtain()) {
        ZEV_LOG_ERROR("Couldn't make GS request because requests limit was reached (%d)!\n",
                      static_cast<int32_t>(kMaxRequests));
        return GS_HANDLE_INVALID;
    }
    if (!buildRequest(_getRequestEnvelope(), url.c_str(), args)) {
        ZEV_LOG_ERROR("Couldn't fill GS request info, url is '%s'\n", url.c_str());
        return GS_HANDLE_INVALID;
    }
    GSRequest* request = new (gRequestPool.obtain())
        GSRequest{{false, nullptr, nullptr, nullptr, url, TransferStats(), queue->timeout}, false, queue, 0, 0, 0.0f, false};
    if (!fillRequestBuffers(request)) {
        ZEV_LOG_ERROR("Couldn't fill GS request buffers, url is '%s'\n", url.c_str());
        // Not yet in the queue's list, so removeRequest would fail its search; the object is
        // undone by hand.
        request->~GSRequest();
        gRequestPool.remove(request);
        return GS_HANDLE_INVALID;
    }
    queue->requests[queue->count++] = request;
    return request;
}

bool cancelRequest(GSRequest* handle) {
    // The own check comes first, so that handleOf is asked only about pointers the pool accepts. A
    // request in its finished event is refused too.
    if (!handle || !gRequestPool.own(handle) || !isLive(handle, gRequestPool.handleOf(handle)) || handle->finishing) {
        ZEV_LOG_ERROR("Couldn't cancel GS request because it not exists!\n");
        return false;
    }
    if (handle->api) gAPI->cancelRequest(handle);
    reportCancelled(handle);
    return true;
}

// Destroys marked queues, lets the back-end work, then starts what may run. In a serial queue only
// the request at index 0 is considered, even while it waits for a retry; a parallel queue goes
// through all of its requests.
void update(float step) {
    for (uint32_t i = 0; i < gNumQueues;) {
        if (gQueues[i]->removeMarked) {
            destroyQueue(gQueues[i]);
            // The last queue has moved into this slot, so the scan starts over.
            i = 0;
        } else {
            ++i;
        }
    }
    if (!gAPI) return;
    gAPI->update(step);

    const int32_t now = nowSeconds();
    for (uint32_t q = 0; q < gNumQueues; ++q) {
        GSQueue* queue = gQueues[q];
        for (uint32_t r = 0; r < queue->count;) {
            GSRequest* request = queue->requests[r];
            if (request->running) {
                // Reported once per attempt, since scheduleRetry clears the slow mark. With a
                // threshold of 5 the event comes when the whole-second difference reaches 6.
                if (queue->slowThreshold >= 1 && !request->slow && now - request->startTime > queue->slowThreshold) {
                    request->slow = true;
                    ConnectionState state{0, request->url.c_str()};
                    event::fire(EVENT_GS_CONNECTION_STATE, &state);
                }
                ++r;
                continue;
            }
            if (r > 0 && !queue->parallel) break;
            // A delay of 0.45 with steps of 0.2 goes to 0.25, then 0.05, which is less than a
            // step, so the third pass starts the request.
            if (request->retryDelay >= step) {
                request->retryDelay -= step;
                ++r;
                continue;
            }
            if (startRequest(request)) {
                ++r;
                continue;
            }
            // A refused start ends the request as cancelled; the same index then holds the next one.
            reportCancelled(request);
        }
    }
}

void onEvent(unsigned char eventId, void*) {
    switch (eventId) {
    case EVENT_DEFINE_SERVICE_PARAMS: {
        const plist::Elem params(network_host::controlParams());
        onBaseUrlsFromDefineService(params);
        updateClientInfoAccount();
        const char* countryCode = params.getElem("create_country_code").getString("");
        if (*countryCode) _setClientInfoCountryCode(countryCode);
        break;
    }
    case EVENT_ACCOUNT_ID_CHANGED:
        updateClientInfoAccount();
        break;
    case EVENT_LANGUAGE_CHANGED:
        _setClientInfoLanguage();
        break;
    default:
        break;
    }
}

// Entry point for the back-end. Keeps the queue pointer and a pool handle before finishRequest,
// because listeners called there may remove the request. The request stays queued when
// finishRequest returns false for a retry.
void NetworkAPIListener::onRequestFinished(NetworkAPI::Transfer* transfer, int32_t status, int32_t httpCode,
                                           const char* errorText, int32_t resultCode) {
    auto* request = static_cast<GSRequest*>(transfer);
    ZEV_ASSERT(request && request->running && request->queue);
    if (!request || !request->running || !request->queue) return;
    GSQueue* queue = request->queue;
    const PoolHandle handle = gRequestPool.handleOf(request);
    if (finishRequest(request, status, httpCode, errorText, resultCode) && isLive(request, handle)) {
        removeRequest(request);
    }
    // Looked up again, since the queue may be gone after the listeners ran, and once more after
    // EVENT_GS_QUEUE_EMPTY for the same reason.
    if (findQueue(queue) >= 0 && queue->count == 0) {
        event::fire(EVENT_GS_QUEUE_EMPTY, queue);
        if (queue->autoDestroy && findQueue(queue) >= 0) destroyQueue(queue);
    }
}

}  // namespace GSProtocol
