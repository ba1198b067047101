/*
 * Offers downloads, size queries and uploads as plain functions with callbacks, on top of one
 * NetworkStreamAPI. Each public call goes through startRequestImpl, which stores the callbacks in
 * a record and passes it to the transport as the request's user pointer. The frame handler drives
 * the transport's update, which calls the listener here, and the listener finds the record again
 * and calls the user. A record lives until its request finishes, an upload is cancelled or
 * shutdown runs. init must succeed before a request can start.
 */
#include "ZEVEngine/native/network/stream/network_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/stream/NetworkStreamAPI.h"
#include "ZEVEngine/native/tools/MemoryBuffer.h"

namespace network_stream {

// What one request needs until it ends. count holds the bytes received, the bytes sent or the size
// found, depending on the kind; buffer is filled only for downloads that want the whole data at
// once.
struct StreamCallbacks {
    MemoryBuffer buffer{MemoryBuffer::fAutoGrow};
    int64_t count = 0;
    CompleteCallback complete = nullptr;
    ProgressCallback progress = nullptr;
    DataCallback data = nullptr;
    WholeDataCallback wholeData = nullptr;
    SizeCallback size = nullptr;
};

namespace {

using Request = NetworkStreamAPI::Request;

// Indexed by request kind, so the order must follow the kind numbers.
const char* const kKindNames[numRequestKinds] = {"download stream", "request size", "upload stream"};

class NetworkStreamAPIListener : public NetworkStreamAPI::Listener {
public:
    void onRequestFinished(Request* request, int32_t status, int32_t httpCode, const char* errorText,
                           int32_t resultCode) override;
    void onData(Request* request, const void* bytes, int64_t length) override;
    void onProgress(Request* request, int64_t done, int64_t total) override;
};

NetworkStreamAPI* gApi = nullptr;
NetworkStreamAPIListener gListener;
// Records of the requests in flight, freed at shutdown when their transfer never ended.
std::vector<StreamCallbacks*> gRecords;
LastRequestStats gLastStats;
SimpleString<512> gLastUrl;

// Clears the user pointer so that later reports for the request find no record, and takes the
// record off the list so that shutdown does not delete it a second time.
void releaseRecord(Request* request) {
    auto* record = static_cast<StreamCallbacks*>(request->user);
    request->user = nullptr;
    gRecords.erase(std::remove(gRecords.begin(), gRecords.end(), record), gRecords.end());
    delete record;
}

void onFrame(float) {
    if (gApi) gApi->update();
}

// Bytes go straight to the data callback if there is one, else into the buffer for a whole-data
// download. With neither they are only counted.
void NetworkStreamAPIListener::onData(Request* request, const void* bytes, int64_t length) {
    auto* record = static_cast<StreamCallbacks*>(request->user);
    if (!record || request->kind != rkDownload) return;
    record->count += length;
    if (record->data) {
        bool flag = false;
        record->data(request->url, bytes, length, flag);
    } else if (record->wholeData && length > 0) {
        record->buffer.write(bytes, static_cast<uint32_t>(length));
    }
}

void NetworkStreamAPIListener::onProgress(Request* request, int64_t done, int64_t total) {
    auto* record = static_cast<StreamCallbacks*>(request->user);
    if (!record) return;
    // 50 of 200 bytes give 25. An unknown total arrives as -1 and gives 0, as does a total of 0.
    const int32_t percent = total >= 1 ? static_cast<int32_t>(done * 100 / total) : 0;
    bool cancel = false;
    switch (request->kind) {
        case rkUpload:
            record->count = done;
            if (record->progress) record->progress(request->url, percent, done, cancel);
            break;
        case rkRequestSize:
            // For a size query the total is the answer itself; it is kept until onRequestFinished
            // passes it on, and is -1 if the server announced no length.
            record->count = total;
            break;
        default:
            // A download runs on to its completion whatever the callback answers.
            if (record->progress) record->progress(request->url, percent, done, cancel);
            break;
    }
    // After a cancel the record is gone, so the upload's completion callback is not called.
    if (request->kind == rkUpload && cancel && gApi) {
        releaseRecord(request);
        gApi->cancelRequest(request);
    }
}

// The status is not looked at: the callbacks run for failed transfers too, and can learn the
// outcome from getLastRequestStats while they run.
void NetworkStreamAPIListener::onRequestFinished(Request* request, int32_t, int32_t httpCode, const char*,
                                                 int32_t resultCode) {
    auto* record = static_cast<StreamCallbacks*>(request->user);
    if (!record) return;
    gLastStats.stats = request->stats;
    gLastStats.resultCode = resultCode;
    gLastStats.httpCode = httpCode;
    gLastUrl = request->url.c_str();
    if (request->kind == rkDownload && record->wholeData) {
        uint32_t length = 0;
        // A refused answer is no answer: its first bytes are not handed on.
        uint8_t* bytes = record->buffer.getPosition() > 0 && !request->overLimit ? record->buffer.detach(&length) : nullptr;
        bool keep = false;
        // The callback gets null and 0 when there are no bytes to hand on. Setting keep makes it
        // the owner of the memory; otherwise the bytes are freed right after it returns.
        record->wholeData(request->url, bytes, bytes ? length : 0, keep);
        if (bytes && !keep) zev_free(bytes);
    } else if (request->kind == rkRequestSize) {
        if (record->size) record->size(request->url, record->count);
    } else if (record->complete) {
        record->complete(request->url, record->count);
    }
    releaseRecord(request);
    // Ends the time in which getLastRequestStats answers for this request.
    gLastUrl.clear();
}

}  // namespace

// Calling it again while the transport exists changes nothing, so the frame handler is added once.
bool init() {
    if (gApi) return true;
    gApi = NetworkStreamAPI::create(0, &gListener);
    if (!gApi) return false;
    vary::addHandler(&onFrame, 0);
    return true;
}

// The handler goes first, so that no frame updates a destroyed transport. Records still listed are
// deleted without calling their callbacks.
void shutdown() {
    vary::removeHandler(&onFrame);
    NetworkStreamAPI::destroy(gApi);
    gApi = nullptr;
    for (StreamCallbacks* record : gRecords) delete record;
    gRecords.clear();
    gLastUrl.clear();
}

bool download(const char* url, CompleteCallback complete, ProgressCallback progress, DataCallback data,
              int64_t resumeOffset, int64_t byteLimit) {
    return startRequestImpl(rkDownload, url, complete, progress, data, resumeOffset, nullptr, nullptr, nullptr, 0,
                            byteLimit);
}

// The limit comes from the settings; a negative value is raised to 0, which means no limit.
bool downloadData(const char* url, WholeDataCallback wholeData) {
    return startRequestImpl(rkDownload, url, nullptr, nullptr, nullptr, 0, wholeData, nullptr, nullptr, 0,
                            std::max<int64_t>(settings::getCount(settings::siDownloadDataLimit), 0));
}

bool requestSize(const char* url, SizeCallback size) {
    return startRequestImpl(rkRequestSize, url, nullptr, nullptr, nullptr, 0, nullptr, size, nullptr, 0);
}

bool upload(const char* url, const void* bytes, int64_t length, CompleteCallback complete, ProgressCallback progress) {
    return startRequestImpl(rkUpload, url, complete, progress, nullptr, 0, nullptr, nullptr, bytes, length);
}

// The kind goes to the transport unchanged, so its numbers must agree with Request::Kind. When
// this returns false, none of the callbacks will be called.
bool startRequestImpl(int32_t kind, const char* url, CompleteCallback complete, ProgressCallback progress,
                      DataCallback data, int64_t resumeOffset, WholeDataCallback wholeData, SizeCallback size,
                      const void* uploadBytes, int64_t uploadLength, int64_t byteLimit) {
    if (kind < 0 || kind >= numRequestKinds) {
        ZEV_LOG_ERROR("Fail to start network stream request, because type is invalid!\n");
        return false;
    }
    if (!url) return false;
    const char* kindName = kKindNames[kind];
    if (!gApi) {
        ZEV_LOG_ERROR("Fail to start '%s' to url '%s', because API is invalid!\n", kindName,
                      NetworkStreamAPI::urlForLog(url).c_str());
        return false;
    }
    auto* record = new StreamCallbacks;
    if (kind == rkDownload) {
        // A whole-data callback takes the place of the other three, which are then ignored.
        if (wholeData) {
            record->wholeData = wholeData;
        } else {
            record->complete = complete;
            record->progress = progress;
            record->data = data;
        }
    } else if (kind == rkUpload) {
        record->complete = complete;
        record->progress = progress;
    } else {
        record->size = size;
    }
    if (!gApi->createRequest(kind, url, record, resumeOffset, uploadBytes, uploadLength, byteLimit)) {
        ZEV_LOG_ERROR("Fail to start '%s' from url '%s'!\n", kindName, NetworkStreamAPI::urlForLog(url).c_str());
        delete record;
        return false;
    }
    // Listing the record after createRequest is early enough, because the transport reports only
    // from update on the main thread.
    gRecords.push_back(record);
    return true;
}

// Answers only inside the callbacks that onRequestFinished makes, and only for the URL that has
// just finished; at other times the stored URL is empty. The pointer leads to one shared record,
// which the next finished request overwrites, so copy what must last.
const LastRequestStats* getLastRequestStats(const char* url) {
    if (!url || gLastUrl.empty() || gLastUrl != url || !gLastStats.stats.present) return nullptr;
    return &gLastStats;
}

}  // namespace network_stream
