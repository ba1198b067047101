/*
 * Runs the HTTP transfers on one libcurl multi handle, without blocking. createRequest sets up an
 * easy handle that points back to its Transfer and adds it to the multi handle; update drives them
 * all, during which writeCallback gathers answer bytes, and then reports the finished ones to the
 * listener. A reported transfer keeps its handle until releaseRequest is called, so its timing can
 * still be read. The Transfer and its send buffer must stay in place for as long as the transfer
 * runs.
 */
#include "ZEVEngine/native/network/NetworkAPICurl.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/zev_curl.h"

using zev_curl::setOption;

namespace {

CURL* handleOf(const NetworkAPI::Transfer* request) { return static_cast<CURL*>(request->api); }

// Bytes an answer may have; read from the settings when the transport starts.
uint64_t gAnswerLimit = 0;

// Collects answer bytes into the request's receive buffer; the first chunk sizes the buffer to the
// announced length, later growth at least doubles it, never past the answer limit. Answering less than
// given ends the transfer.
size_t writeCallback(char* chunk, size_t elementSize, size_t count, void* userData) {
    auto* request = static_cast<NetworkAPI::Transfer*>(userData);
    // Returning 0 for a chunk that holds bytes makes libcurl end the transfer with a write error,
    // which statusOf turns into rsNetworkError.
    if (!request || !request->running || !request->receiveBuffer) return 0;
    const size_t n = elementSize * count;
    NetworkAPI::DataBuffer& buffer = *request->receiveBuffer;
    const uint64_t cap = buffer.capacity;
    const uint64_t pos = buffer.position;

    uint64_t want = 0;
    // Position 0 marks the first chunk, so it has to be reset before a buffer serves another
    // attempt; otherwise the new answer would be appended to the old one.
    if (pos == 0) {
        curl_off_t announced = -1;
        if (curl_easy_getinfo(handleOf(request), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0 && static_cast<uint64_t>(announced) > cap) {
            want = static_cast<uint64_t>(announced);
        }
    }
    // An announced length above the limit is refused here at the first chunk, before anything is
    // stored.
    if (pos + n > gAnswerLimit || want > gAnswerLimit) {
        ZEV_LOG_ERROR("Game server answer from '%s' is longer than its limit of %llu bytes, the transfer is refused!\n",
                      request->url.c_str(), static_cast<unsigned long long>(gAnswerLimit));
        return 0;
    }
    // With 32768 bytes of capacity, 30000 filled and 5000 arriving, the larger of 65536 and 35000
    // is taken, then cut to the limit.
    const uint64_t grown = std::min(std::max<uint64_t>(2 * cap, pos + n), gAnswerLimit);
    // 0 means the chunk fits and no larger size was announced, so the storage stays. For a first
    // chunk that fits while 100000 bytes are announced, the result is 100000. The subtraction is
    // unsigned and relies on position never exceeding capacity.
    const uint64_t newSize = (cap - pos < n && grown >= want) ? grown : want;
    if (newSize > UINT32_MAX) {
        ZEV_LOG_ERROR("Fail to enlarge GSProtocol data buffer from '%u' to '%llu' bytes\n", static_cast<unsigned>(cap),
                      static_cast<unsigned long long>(newSize));
        return 0;
    }
    if (newSize > 0 && !reallocBuffer(buffer, static_cast<uint32_t>(newSize), true)) {
        ZEV_LOG_ERROR("Fail to enlarge GSProtocol data buffer from '%u' to '%u' bytes\n", static_cast<unsigned>(cap),
                      static_cast<unsigned>(newSize));
        return 0;
    }
    std::memcpy(buffer.storage + pos, chunk, n);
    buffer.size = buffer.position = static_cast<uint32_t>(pos + n);
    return n;
}

int32_t statusOf(CURLcode result) {
    if (result == CURLE_OK) return NetworkAPI::rsOK;
    return result == CURLE_OPERATION_TIMEDOUT ? NetworkAPI::rsTimeout : NetworkAPI::rsNetworkError;
}

}  // namespace

// Also runs after a failed init, when the multi handle may be null. The libcurl objects go first,
// zev_curl last. Transfers should have been released before, as their handles belong to the multi
// handle.
NetworkAPICurl::~NetworkAPICurl() {
    if (mMultiCurl) curl_multi_cleanup(mMultiCurl);
    curl_slist_free_all(mHeaders);
    zev_curl::shutdown();
}

bool NetworkAPICurl::init() {
    zev_curl::init();  // a second initialisation by the stream transport is harmless
    // A negative setting counts as 0, and with a limit of 0 every answer that has a body is
    // refused.
    gAnswerLimit = static_cast<uint64_t>(std::max<int64_t>(0, settings::getCount(settings::siGameServerAnswerLimit)));
    mRunningCount = 0;
    mMultiCurl = curl_multi_init();
    if (!mMultiCurl) {
        ZEV_LOG_ERROR("Fail to initialize GSProtocol. Couldn't initialize 'multi curl' subsystem!\n");
        return false;
    }
    mHeaders = curl_slist_append(mHeaders, "Content-Type:application/octet-stream");
    // An empty value stops libcurl from adding its own "Expect: 100-continue" header to larger
    // posts, which would hold the body back while waiting for the server's go-ahead.
    mHeaders = curl_slist_append(mHeaders, "Expect:");
    return mHeaders != nullptr;
}

bool NetworkAPICurl::createRequest(NetworkAPI::Transfer* request) {
    ZEV_ASSERT(request && !request->api && mMultiCurl != __null);
    if (!request || request->api || !mMultiCurl) return false;
    CURL* handle = zev_curl::obtainHandle();
    if (!handle) {
        request->api = nullptr;
        return false;
    }
    const NetworkAPI::DataBuffer& body = *request->sendBuffer;
    const long timeout = static_cast<long>(request->timeout);
    bool ok = setOption(handle, CURLOPT_POST, 1L) &&
              setOption(handle, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(body.storage)) &&
              setOption(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size)) &&
              setOption(handle, CURLOPT_URL, request->url.c_str()) &&
              setOption(handle, CURLOPT_USERAGENT, "zev") && setOption(handle, CURLOPT_HTTPHEADER, mHeaders) &&
              setOption(handle, CURLOPT_WRITEFUNCTION, &writeCallback) &&
              setOption(handle, CURLOPT_WRITEDATA, static_cast<void*>(request)) &&
              setOption(handle, CURLOPT_TIMEOUT, timeout) && setOption(handle, CURLOPT_CONNECTTIMEOUT, timeout) &&
              setOption(handle, CURLOPT_PRIVATE, static_cast<void*>(request));
    if (ok) {
        const CURLMcode code = curl_multi_add_handle(mMultiCurl, handle);
        if (code != CURLM_OK) {
            ZEV_LOG_ERROR("Couldn't add Request to perform, error code is '%d' and msg: '%s'\n", code,
                          curl_multi_strerror(code));
            ok = false;
        }
    }
    // One option that fails is enough to give the handle back; the request then has no handle and
    // can be passed to createRequest again.
    if (!ok) {
        zev_curl::freeHandle(handle);
        handle = nullptr;
    }
    // No running count equals -1, so the next update is sure to read the finished messages.
    // Otherwise one transfer ending while another starts would leave the count at 1 and the end
    // would go unnoticed.
    mRunningCount = -1;
    request->api = handle;
    return handle != nullptr;
}

// Only stops the transfer: the handle stays with the request, and releaseRequest is still needed
// to give it back.
bool NetworkAPICurl::cancelRequest(NetworkAPI::Transfer* request) {
    ZEV_ASSERT(request && mMultiCurl);
    if (!request || !request->api || !mMultiCurl) return false;
    const CURLMcode code = curl_multi_remove_handle(mMultiCurl, handleOf(request));
    if (code != CURLM_OK) {
        ZEV_LOG_ERROR("Error has occurred while remove request from perform for cancel, error code is '%d' and msg: "
                      "'%s'\n",
                      code, curl_multi_strerror(code));
        return false;
    }
    return true;
}

bool NetworkAPICurl::releaseRequest(NetworkAPI::Transfer* request) {
    ZEV_ASSERT(request && mMultiCurl);
    if (!request || !request->api || !mMultiCurl) return false;
    // The handle has to leave the multi handle before it is given back. After cancelRequest it is
    // already out, and removing it again does no harm.
    curl_multi_remove_handle(mMultiCurl, handleOf(request));
    zev_curl::freeHandle(handleOf(request));
    request->api = nullptr;
    return true;
}

void NetworkAPICurl::update(float) {
    int running = 0;
    curl_multi_perform(mMultiCurl, &running);
    // A transfer that ends changes the running count, so an equal count means there is nothing to
    // report.
    if (running == mRunningCount) return;
    // A transfer started by a listener below sets -1 again, so the next update looks once more.
    mRunningCount = running;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(mMultiCurl, &left)) {
        if (message->msg != CURLMSG_DONE || !mListener) continue;
        // Copied out first, because the message is no longer valid once its handle is removed,
        // which the listener may do through releaseRequest.
        CURL* handle = message->easy_handle;
        const CURLcode result = message->data.result;
        NetworkAPI::Transfer* request = nullptr;
        const CURLcode resCode = curl_easy_getinfo(handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
        ZEV_ASSERT(resCode == CURLE_OK);
        // Without a Transfer there is no one to report to or to release the handle later, so it is
        // removed and freed here.
        if (!request) {
            ZEV_ASSERT(!"wtf?");
            curl_multi_remove_handle(mMultiCurl, handle);
            zev_curl::freeHandle(handle);
            continue;
        }
        long httpCode = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpCode);
        // Read before the listener is called, since the handle may be gone afterwards. Reporting
        // outside curl_multi_perform also lets the listener start or release transfers.
        zev_curl::getTransferStats(handle, request->stats);
        mListener->onRequestFinished(request, statusOf(result), static_cast<int32_t>(httpCode),
                                     result == CURLE_OK ? "" : curl_easy_strerror(result), static_cast<int32_t>(result));
    }
}

// Works only while the request holds its handle, so it has to be asked before releaseRequest;
// otherwise the answer is 0. A reading of 250000 microseconds gives 0.25.
double NetworkAPICurl::getStartTransferTime(NetworkAPI::Transfer* request) {
    ZEV_ASSERT(request && request->api);
    if (!request || !request->api) return 0;
    curl_off_t microseconds = 0;
    if (curl_easy_getinfo(handleOf(request), CURLINFO_STARTTRANSFER_TIME_T, &microseconds) != CURLE_OK) return 0;
    return static_cast<double>(microseconds) / 1e6;
}

int32_t NetworkAPICurl::getMessageSize(const google::protobuf::MessageLite& message) {
    return static_cast<int32_t>(message.ByteSizeLong());
}

bool NetworkAPICurl::serializeMessage(const google::protobuf::MessageLite& message, DataBuffer& buffer) {
    const size_t size = message.ByteSizeLong();
    // The array form writes without checking bounds, so the capacity is tested first. It relies on
    // the sizes cached by ByteSizeLong above, so the message must not change in between. On
    // failure the buffer's size keeps its old value.
    if (!buffer.storage || size > buffer.capacity ||
        !message.SerializeWithCachedSizesToArray(buffer.storage)) {
        return false;
    }
    buffer.size = static_cast<uint32_t>(size);
    return true;
}
