/*
 * Runs HTTP downloads, size queries and uploads with libcurl, each on its own detached thread, and
 * hands results to the engine's callbacks through the main run loop. Transfer owns the curl handle
 * and headers for one request. AsyncLoader passes chunks on as they arrive, while the other two
 * requests report once at the end. The code relies on performOnMain having run its block before it
 * returns, since blocks refer to the thread's locals and the request's memory is freed right
 * after. The returned pointers identify a request and don't pass ownership.
 */
#include "ZEVEngine/ios/app/transfers/url_transfers.h"

#include <curl/curl.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "frameworks/UIKit/RunLoop.h"

namespace host {

namespace {

constexpr long kTimeoutSeconds = 15;
constexpr size_t kUrlCapacity = 1024;

// The URL kept by a transfer: shorter than 1,024 bytes, a longer one is reported and cut.
std::string keptUrl(const char* url) {
    const std::string text = url ? url : "";
    ZEV_ASSERT(text.size() < kUrlCapacity && "urlLen < ARR_SZ(mUrl)");
    // Keeps at most 1,023 bytes.
    return text.substr(0, kUrlCapacity - 1);
}

// Turns "Accept|text/html|X-A|1" into "Accept: text/html" and "X-A: 1". Null or empty input gives
// no lines.
std::vector<std::string> headerLines(const char* headers) {
    std::vector<std::string> lines;
    if (!headers || !*headers) return lines;
    std::vector<std::string> items;
    std::string rest = headers;
    size_t start = 0;
    while (true) {
        const size_t bar = rest.find('|', start);
        items.push_back(rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Steps over name and value pairs; a last name without a value is left out.
    for (size_t i = 0; i + 1 < items.size(); i += 2) lines.push_back(items[i] + ": " + items[i + 1]);
    return lines;
}

// One easy handle with the common options; the header list lives as long as the transfer.
struct Transfer {
    // Null when libcurl can't create a handle; perform then reports the failure, and code setting
    // further options checks for it first.
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;

    explicit Transfer(const std::string& url) {
        if (!handle) return;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for timeouts, which don't mix with transfers on several
        // threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
        // Together with the next option this ends a transfer that stays below 1 byte per second
        // for 15 seconds. There is no limit on the total time, so a slow but steady download can
        // finish.
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    }
    ~Transfer() {
        // libcurl does not copy the header list, so it is freed here, after the transfer has run.
        curl_slist_free_all(headers);
        if (handle) curl_easy_cleanup(handle);
    }
    void addHeader(const std::string& line) { headers = curl_slist_append(headers, line.c_str()); }
    // Runs the transfer; the HTTP status, 0 when it failed, with libcurl's text in error.
    long perform(std::string& error) {
        if (!handle) {
            error = "no transfer handle";
            return 0;
        }
        // Set this late because the list's head exists only once the first header has been added.
        if (headers) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        const CURLcode code = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK) error = curl_easy_strerror(code);
        // Any answer from the server counts, so a 404 returns 404. A transfer that breaks off
        // after a 200 still returns 0.
        return code == CURLE_OK ? status : 0;
    }
};

// A download: bytes and progress reach the engine's callbacks on the main thread, chunk by chunk.
class AsyncLoader {
public:
    AsyncLoader(const char* url, platform::URLCompleteCallback onComplete, platform::URLProgressCallback onProgress,
                platform::URLStreamCallback onStream, const char* headers)
        : mUrl(keptUrl(url)), mComplete(onComplete), mProgress(onProgress), mStream(onStream),
          mHeaders(headerLines(headers)) {}

    // The thread outlives this call and run deletes the object, so a loader must be created with
    // new and not be used by its creator afterwards.
    void start() {
        std::thread([this] { run(); }).detach();
    }

private:
    // Returning fewer bytes than were offered makes libcurl abort the transfer with a write error,
    // which is how a refusal stops a download.
    static size_t onData(char* bytes, size_t size, size_t count, void* self) {
        return static_cast<AsyncLoader*>(self)->receive(bytes, size * count) ? size * count : 0;
    }

    bool receive(const char* bytes, size_t length) {
        // The status is checked once, at the first chunk, so the body of an error page never
        // reaches the callbacks.
        if (!mAccepted) {
            long status = 0;
            curl_easy_getinfo(mTransfer->handle, CURLINFO_RESPONSE_CODE, &status);
            if (status != 200 && status != 206) return false;
            curl_off_t expected = -1;
            curl_easy_getinfo(mTransfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
            // An unknown length, or one of INT32_MAX or more, becomes 0, and progress then reports
            // -1 for the percentage.
            mExpected = expected > 0 && expected < INT32_MAX ? static_cast<int32_t>(expected) : 0;
            mAccepted = true;
        }
        bool keepOn = true;
        RunLoop::main().performOnMain(
            [&] {
                mTotal += static_cast<int32_t>(length);
                if (mStream) {
                    // With a stream callback the bytes are handed on and not kept, so mData stays
                    // empty.
                    keepOn = mStream(mUrl.c_str(), bytes, static_cast<int32_t>(length));
                } else {
                    mData.insert(mData.end(), bytes, bytes + length);
                }
                if (mProgress) {
                    // 300 of 1,200 bytes is 25. The product is 64-bit because 50,000,000 * 100 is
                    // already too large for 32 bits.
                    const int32_t percent = mExpected >= 1 ? static_cast<int32_t>(int64_t{mTotal} * 100 / mExpected) : -1;
                    // mProgress stands first so that it is called even when the stream callback
                    // has just refused; either one can stop the download.
                    keepOn = mProgress(mUrl.c_str(), percent, mTotal) && keepOn;
                }
            },
            true);
        return keepOn;
    }

    void run() {
        mTransfer = std::make_unique<Transfer>(mUrl);
        for (const std::string& line : mHeaders) mTransfer->addHeader(line);
        if (mTransfer->handle) {
            curl_easy_setopt(mTransfer->handle, CURLOPT_WRITEFUNCTION, &onData);
            curl_easy_setopt(mTransfer->handle, CURLOPT_WRITEDATA, this);
        }
        std::string error;
        const long status = mTransfer->perform(error);
        // Checked again because a response without a body never reaches receive.
        const bool ok = (status == 200 || status == 206);
        if (!ok && !error.empty()) ZEV_LOG_ERROR("Error while load data from url %s, with error: %s\n", mUrl.c_str(), error.c_str());
        // Streams and failed downloads complete without data. The object is deleted next, so
        // nothing may use it after this call.
        RunLoop::main().performOnMain([this, ok] { complete(ok && !mStream); }, true);
        delete this;
    }

    // With data: a zev_malloc copy the callback may keep (answering true); without: no bytes and the count.
    void complete(bool withData) {
        if (!mComplete) return;
        if (!withData) {
            // A stream gets the number of bytes delivered, also when it broke off; a failed plain
            // download gets 0.
            mComplete(mUrl.c_str(), nullptr, mStream ? mTotal : 0);
            return;
        }
        // An empty download and a failed allocation both arrive as null with length 0.
        void* bytes = mData.empty() ? nullptr : zev_malloc(static_cast<uint32_t>(mData.size()));
        if (bytes) std::memcpy(bytes, mData.data(), mData.size());
        const int32_t length = bytes ? static_cast<int32_t>(mData.size()) : 0;
        // A false answer means the callback did not keep the copy, so it is released here.
        if (!mComplete(mUrl.c_str(), bytes, length)) zev_free(bytes);
    }

    std::string mUrl;
    platform::URLCompleteCallback mComplete;
    platform::URLProgressCallback mProgress;
    platform::URLStreamCallback mStream;
    std::vector<std::string> mHeaders;
    std::unique_ptr<Transfer> mTransfer;
    bool mAccepted = false;
    int32_t mExpected = 0;
    int32_t mTotal = 0;
    std::vector<char> mData;
};

// Claims the bytes as handled so that libcurl goes on; without a write function it would print
// them to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t collect(char* bytes, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

}  // namespace

void* loadURLAsync(const char* url, platform::URLCompleteCallback onComplete, platform::URLProgressCallback onProgress,
                   platform::URLStreamCallback onStream, const char* headers) {
    auto* loader = new AsyncLoader(url, onComplete, onProgress, onStream, headers);
    loader->start();
    return loader;
}

void* requestURLDataSize(const char* url, platform::URLSizeCallback onComplete) {
    const std::string kept = keptUrl(url);
    // Serves as both the thread's copy of the URL and the identity given to the caller; the thread
    // deletes it after the callback.
    auto* token = new std::string(kept);
    std::thread([token, onComplete] {
        Transfer transfer(*token);
        if (transfer.handle) {
            // Asks for the headers alone, with a HEAD request.
            curl_easy_setopt(transfer.handle, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(transfer.handle, CURLOPT_WRITEFUNCTION, &discard);
        }
        std::string error;
        const long status = transfer.perform(error);
        curl_off_t length = -1;
        // A status other than 0 also proves that the handle exists.
        if (status != 0) curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (status == 0) ZEV_LOG_ERROR("Error while requesting data size from url %s, with error: %s\n", token->c_str(), error.c_str());
        // A failure, an unknown length and one that doesn't fit int32_t are all reported as 0.
        const int32_t size = length > 0 && length <= INT32_MAX ? static_cast<int32_t>(length) : 0;
        RunLoop::main().performOnMain([&] { if (onComplete) onComplete(token->c_str(), size); }, true);
        delete token;
    }).detach();
    return token;
}

void* sendDataAsync(const char* url, const void* data, uint32_t length, platform::URLSendCallback onComplete) {
    const std::string kept = keptUrl(url);
    // Copies the data, so the caller may free its buffer once this function returns. Null data
    // sends an empty body.
    auto* body = new std::string(data ? static_cast<const char*>(data) : "", data ? length : 0);
    std::thread([kept, body, onComplete] {
        Transfer transfer(kept);
        std::string answer;
        transfer.addHeader("Content-Type: multipart/form-data;");
        // A header with no value removes the one libcurl would add itself, here "Expect:
        // 100-continue", which can hold back the body while waiting for the server.
        transfer.addHeader("Expect:");
        if (transfer.handle) {
            // POSTFIELDS below makes this a POST; this option replaces the method name with PUT.
            curl_easy_setopt(transfer.handle, CURLOPT_CUSTOMREQUEST, "PUT");
            // libcurl keeps this pointer without copying, so body has to live until perform
            // returns. The explicit size lets the data contain zero bytes.
            curl_easy_setopt(transfer.handle, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(transfer.handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(transfer.handle, CURLOPT_WRITEFUNCTION, &collect);
            curl_easy_setopt(transfer.handle, CURLOPT_WRITEDATA, &answer);
        }
        std::string error;
        const long status = transfer.perform(error);
        const bool success = status >= 200 && status < 300;
        // Logs the HTTP status if the server answered, otherwise libcurl's error text.
        if (!success) ZEV_LOG_ERROR("Upload to url %s failed: %s\n", kept.c_str(), status ? std::to_string(status).c_str() : error.c_str());
        RunLoop::main().performOnMain([&] { if (onComplete) onComplete(kept.c_str(), success); }, true);
        delete body;
    }).detach();
    return body;
}

}  // namespace host
