/*
 * Runs each request as a blocking libcurl transfer on its own worker task and reports to the
 * listener on the main thread. createRequest fills a StreamInfo and starts runStream; the curl
 * callbacks then move bytes between libcurl and the stream's buffer and add up the counts, which
 * deliver takes over when update runs. Worker and main thread share these fields under the
 * stream's lock. Cancelling only sets a flag, which the callbacks turn into an abort; deliver
 * frees the slot once the worker has reported its end.
 */
#include "ZEVEngine/native/network/stream/NetworkStreamAPICurl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/zev_curl.h"

using zev_curl::setOption;

namespace {

using StreamInfo = NetworkStreamAPICurl::StreamInfo;
using Request = NetworkStreamAPI::Request;

// Frees what a stream holds; its lock must not be held.
void freeStream(StreamInfo* stream) {
    if (stream->headers) curl_slist_free_all(stream->headers);
    if (stream->curl) zev_curl::freeHandle(stream->curl);
    delete stream->request;
    destroyCriticalSection(stream->lock);
    delete stream;
}

// Takes the lock itself, for use between listener calls, when deliver does not hold it.
bool isCancelled(StreamInfo& stream) {
    CriticalSectionLock lock(stream.lock);
    return stream.cancelled;
}

// Reads the flags without locking, so the caller must hold the stream's lock, as the three curl
// callbacks do.
bool isAborting(StreamInfo& stream) { return stream.cancelled || stream.orphaned || zev_curl::isShutdownPending(); }

// Gives -1 when the server announced no length, which keeps "unknown" apart from an empty answer
// of 0 bytes.
int64_t announcedLength(CURL* curl) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) return -1;
    return length;
}

// Runs on the worker. Returning fewer bytes than were offered makes libcurl end the transfer with
// a write error, which is how cancelling and the byte limit cut a download.
size_t onWrite(char* bytes, size_t size, size_t count, void* data) {
    auto* stream = static_cast<StreamInfo*>(data);
    CriticalSectionLock lock(stream->lock);
    if (isAborting(*stream)) return 0;
    if (stream->total == 0) stream->total = announcedLength(stream->curl);
    const size_t length = size * count;
    // An announced length above the limit is refused before a byte is stored. Without one the
    // running count decides: with a limit of 1000 and 900 bytes taken, a block of 200 would make
    // 1100 and is refused, while one of 100 still fits.
    if (stream->byteLimit > 0 &&
        (stream->total > stream->byteLimit || stream->transferred + static_cast<int64_t>(length) > stream->byteLimit)) {
        stream->overLimit = true;
        return 0;
    }
    if (length > UINT32_MAX || !stream->buffer.write(bytes, static_cast<uint32_t>(length))) return 0;
    stream->transferred += static_cast<int64_t>(length);
    if (length) stream->dataReady = true;
    return length;
}

// Feeds the upload from the buffer, whose position marks how much libcurl has taken. Returning 0
// at the end of the buffer tells libcurl that the body is complete, so an abort needs its own
// code.
size_t onRead(char* destination, size_t size, size_t count, void* data) {
    auto* stream = static_cast<StreamInfo*>(data);
    CriticalSectionLock lock(stream->lock);
    if (isAborting(*stream)) return CURL_READFUNC_ABORT;
    MemoryBuffer& buffer = stream->buffer;
    if (stream->total == 0) stream->total = buffer.getSize();
    const size_t left = buffer.getSize() - buffer.getPosition();
    const size_t length = std::min(size * count, left);
    if (length && !buffer.read(destination, static_cast<uint32_t>(length))) return CURL_READFUNC_ABORT;
    stream->transferred += static_cast<int64_t>(length);
    if (length) stream->dataReady = true;
    return length;
}

// libcurl calls this even while no bytes flow, so a stalled transfer or a size query, which has no
// write callback, can still be aborted. A nonzero answer ends the transfer.
int onTransferProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* stream = static_cast<StreamInfo*>(data);
    CriticalSectionLock lock(stream->lock);
    return isAborting(*stream) ? 1 : 0;
}

void* runStream(void* data) {
    auto* stream = static_cast<StreamInfo*>(data);
    CURL* curl = nullptr;
    {
        CriticalSectionLock lock(stream->lock);
        curl = stream->curl;
    }
    // The lock is not held here: the callbacks take it during the transfer, and the main thread
    // takes it every frame.
    const CURLcode result = curl_easy_perform(curl);
    long httpCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpCode);
    enterCriticalSection(stream->lock);
    // The transport has dropped its pointer to this stream, so the worker is the last owner. The
    // lock is left first because freeStream destroys it.
    if (stream->orphaned) {
        leaveCriticalSection(stream->lock);
        freeStream(stream);
        return nullptr;
    }
    // A size query receives no body, so its total is read here rather than in onWrite; it is -1
    // when no length was announced.
    if (stream->kind == Request::kRequestSize) stream->total = announcedLength(curl);
    stream->finished = true;
    stream->status = result == CURLE_OK ? 0 : (result == CURLE_OPERATION_TIMEDOUT ? 2 : 1);
    // A response code of 0 means that no answer arrived and is reported as -1.
    stream->httpCode = httpCode > 0 ? static_cast<int32_t>(httpCode) : -1;
    stream->resultCode = result;
    leaveCriticalSection(stream->lock);
    return nullptr;
}

}  // namespace

NetworkStreamAPICurl::NetworkStreamAPICurl(Listener* listener) : NetworkStreamAPI(listener) { zev_curl::init(); }

// The requests are deleted here in either case, and the pointer is cleared because freeStream
// deletes it too. The finished flag is copied under the lock: once an orphaned stream is unlocked,
// its worker may free it at any moment.
NetworkStreamAPICurl::~NetworkStreamAPICurl() {
    for (uint32_t i = 0; i < mStreams.size(); ++i) {
        StreamInfo* stream = mStreams[i];
        enterCriticalSection(stream->lock);
        delete stream->request;
        stream->request = nullptr;
        const bool finished = stream->finished;
        // A running transfer aborts at its next callback and its worker frees the stream.
        stream->orphaned = !finished;
        leaveCriticalSection(stream->lock);
        if (finished) freeStream(stream);
    }
    mStreams.clear();
    zev_curl::shutdown();
}

Request* NetworkStreamAPICurl::createRequest(int32_t kind, const char* url, void* user, int64_t resumeOffset,
                                             const void* uploadBytes, int64_t uploadLength, int64_t byteLimit) {
    if (kind < 0 || kind >= Request::numTypes) {
        ZEV_ASSERT(kind < Request::numTypes);
        return nullptr;
    }
    // A cancelled stream keeps its slot until its worker has ended, so it still counts towards the
    // maximum.
    if (!mStreams.canAdd()) {
        ZEV_LOG_WARNING("Fail to start download request from url '%s', because max limit reached!\n",
                        NetworkStreamAPI::urlForLog(url).c_str());
        return nullptr;
    }
    CURL* curl = zev_curl::obtainHandle();
    if (!curl) return nullptr;

    auto* stream = new StreamInfo;
    stream->curl = curl;
    stream->kind = kind;
    stream->byteLimit = std::max<int64_t>(byteLimit, 0);
    stream->lock = createCriticalSection();
    stream->request =
        new Request{kind, SimpleString<512>(url ? url : ""), user, TransferStats{}, stream->byteLimit, false};
    // The stream is listed before the steps that can fail, so that removeStream can undo all of
    // them on one path. The user's record is not freed there and stays with the caller.
    mStreams.add(stream);
    const int32_t index = static_cast<int32_t>(mStreams.size()) - 1;

    bool ok = stream->lock != nullptr;
    // A resume offset of 500 asks for "bytes=500-", the rest of the file. The length announced for
    // such an answer covers that rest only, and so do the counts and the byte limit.
    if (ok && kind == Request::kDownload && resumeOffset >= 1) {
        SimpleString<64> range;
        range.format("Range:bytes=%ld-", static_cast<long>(resumeOffset));
        stream->headers = curl_slist_append(nullptr, range);
        ok = stream->headers != nullptr;
    }
    if (ok && kind == Request::kUpload && uploadBytes && uploadLength >= 1) {
        ok = uploadLength <= UINT32_MAX &&
             stream->buffer.assign(uploadBytes, static_cast<uint32_t>(uploadLength),
                                   MemoryBuffer::fReadOnly | MemoryBuffer::fSafeMode);
    }
    ok = ok && setupCurl(*stream);
    if (ok) {
        // runStream starts by taking this lock, so the worker cannot go on before the task pointer
        // is stored.
        CriticalSectionLock lock(stream->lock);
        stream->task = task::create(&runStream, stream);
        ok = stream->task != nullptr;
    }
    if (!ok) {
        removeStream(index);
        return nullptr;
    }
    return stream->request;
}

// Stops at the first option that fails. libcurl copies the URL but not the header list, which
// therefore stays in the stream until the transfer is over. Clearing CURLOPT_NOPROGRESS is what
// turns onTransferProgress on; libcurl leaves it off by default.
bool NetworkStreamAPICurl::setupCurl(StreamInfo& stream) {
    CURL* curl = stream.curl;
    const bool upload = stream.kind == Request::kUpload;
    return setOption(curl, CURLOPT_URL, stream.request->url.c_str()) &&
           setOption(curl, CURLOPT_HTTPHEADER, stream.headers) && setOption(curl, CURLOPT_POST, upload ? 1L : 0L) &&
           (stream.kind != Request::kDownload ||
            (setOption(curl, CURLOPT_WRITEFUNCTION, &onWrite) &&
             setOption(curl, CURLOPT_WRITEDATA, static_cast<void*>(&stream)))) &&
           (stream.kind != Request::kRequestSize || setOption(curl, CURLOPT_NOBODY, 1L)) &&
           (!upload || (setOption(curl, CURLOPT_READFUNCTION, &onRead) &&
                        setOption(curl, CURLOPT_READDATA, static_cast<void*>(&stream)))) &&
           setOption(curl, CURLOPT_UPLOAD, upload ? 1L : 0L) &&
           setOption(curl, CURLOPT_XFERINFOFUNCTION, &onTransferProgress) &&
           setOption(curl, CURLOPT_XFERINFODATA, static_cast<void*>(&stream)) &&
           setOption(curl, CURLOPT_TIMEOUT, kTimeoutSeconds) &&
           setOption(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds) && setOption(curl, CURLOPT_NOPROGRESS, 0L);
}

void NetworkStreamAPICurl::removeStream(int32_t index) {
    StreamInfo* stream = mStreams[index];
    mStreams.removeAt(index);
    freeStream(stream);
}

// Can be called from inside a listener call, since deliver holds no lock then. The request stays
// allocated until a later deliver finds the worker finished.
bool NetworkStreamAPICurl::cancelRequest(Request* request) {
    if (!request) {
        ZEV_ASSERT(request);
        return false;
    }
    for (uint32_t i = 0; i < mStreams.size(); ++i) {
        StreamInfo* stream = mStreams[i];
        if (stream->request != request) continue;
        CriticalSectionLock lock(stream->lock);
        stream->cancelled = true;
        return true;
    }
    ZEV_LOG_WARNING("Fail to cancel stream request to url '%s', because it is not found!\n",
                    NetworkStreamAPI::urlForLog(request->url).c_str());
    return false;
}

// The listener is told without the stream's lock held: it takes locks of its own and may start transfers,
// whose streams' locks are taken under those.
bool NetworkStreamAPICurl::deliver(int32_t index) {
    StreamInfo* stream = mStreams[index];
    Request* request = stream->request;
    std::vector<uint8_t> bytes;
    bool hasData = false;
    // The worker's counts and results, as they stood when the bytes were taken.
    struct {
        int64_t transferred, total;
        bool finished, overLimit;
        int32_t status, httpCode, resultCode;
    } seen{};
    {
        // Bytes, counts and the finished flag are taken in one locked step. If finished were read
        // later, the worker could add bytes in between and they would be dropped with the stream.
        CriticalSectionLock lock(stream->lock);
        hasData = stream->dataReady && !stream->cancelled;
        if (hasData) {
            if (stream->kind != Request::kUpload) {
                const uint8_t* data = stream->buffer.getData();
                // The buffer's position is the end of what onWrite stored, so several blocks since
                // the last frame go out as one. Setting it back to 0 lets the next block start
                // over.
                bytes.assign(data, data + stream->buffer.getPosition());
                stream->buffer.setPosition(0);
            }
            stream->dataReady = false;
        }
        seen.transferred = stream->transferred;
        seen.total = stream->total;
        seen.finished = stream->finished;
        seen.overLimit = stream->overLimit;
        seen.status = stream->status;
        seen.httpCode = stream->httpCode;
        seen.resultCode = stream->resultCode;
    }
    if (hasData) {
        // An upload gets here with no bytes, only to have its progress reported.
        mListener->onData(request, bytes.empty() ? nullptr : bytes.data(), static_cast<int64_t>(bytes.size()));
        // The listener may have cancelled the request in the call before, so the flag is read
        // again before each further report.
        if (!isCancelled(*stream)) mListener->onProgress(request, seen.transferred, seen.total);
    }
    // Everything the worker wrote before it finished was taken above.
    if (!seen.finished) return true;
    if (!isCancelled(*stream)) {
        if (seen.overLimit) {
            ZEV_LOG_ERROR("Answer from '%s' is longer than its limit of %lld bytes, the transfer is refused!\n",
                          NetworkStreamAPI::urlForLog(request->url).c_str(), static_cast<long long>(stream->byteLimit));
            request->overLimit = true;
        }
        // The size reaches the listener as the total of a progress report, ahead of the end of the
        // request.
        if (stream->kind == Request::kRequestSize) mListener->onProgress(request, 0, seen.total);
        const char* errorText = seen.status != 0 ? curl_easy_strerror(static_cast<CURLcode>(seen.resultCode)) : "";
        // The statistics are read from the curl handle, so this must come before removeStream
        // gives the handle back.
        zev_curl::getTransferStats(stream->curl, request->stats);
        mListener->onRequestFinished(request, seen.status, seen.httpCode, errorText, seen.resultCode);
    }
    removeStream(index);
    return false;
}

void NetworkStreamAPICurl::update() {
    // The index moves on only when the stream stays; after a removal the same index may hold
    // another one. Streams started by a listener are added at the end and get their turn in this
    // loop.
    for (uint32_t i = 0; i < mStreams.size();) {
        if (deliver(static_cast<int32_t>(i))) ++i;
    }
}
