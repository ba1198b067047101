#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

// The stream transport under network_stream: downloads, size queries and uploads, each reported to the
// listener on the main thread from update(). Made by a factory from a type number.
class NetworkStreamAPI {
public:
    struct Request {
        enum Kind : int32_t {
            kDownload = 0,
            kRequestSize = 1,
            kUpload = 2,
            numTypes = 3,
        };
        int32_t kind;
        SimpleString<512> url;
        void* user;  // the user's record; cleared when the user gives it up
        TransferStats stats;
        int64_t byteLimit;  // bytes the answer may have; 0: no limit
        bool overLimit;     // the answer passed the limit and the transfer was cut
    };

    class Listener {
    public:
        // status: 0 done, 1 failed, 2 timed out.
        virtual void onRequestFinished(Request* request, int32_t status, int32_t httpCode, const char* errorText,
                                       int32_t resultCode) = 0;
        virtual void onData(Request* request, const void* bytes, int64_t length) = 0;
        virtual void onProgress(Request* request, int64_t done, int64_t total) = 0;

    protected:
        ~Listener() = default;
    };

    // Type 0: libcurl. Null (with an assertion) for another type or when the transport cannot start.
    static NetworkStreamAPI* create(int32_t type, Listener* listener);
    static void destroy(NetworkStreamAPI* api);
    // The URL as log lines show it: without its query, which may carry device identifiers.
    static SimpleString<512> urlForLog(const char* url);

    explicit NetworkStreamAPI(Listener* listener) : mListener(listener) {}
    virtual ~NetworkStreamAPI() = default;
    NetworkStreamAPI(const NetworkStreamAPI&) = delete;
    NetworkStreamAPI& operator=(const NetworkStreamAPI&) = delete;

    virtual bool init() = 0;
    virtual int32_t getType() const = 0;
    // Null when refused; the upload bytes are copied. A download whose answer passes byteLimit (0: none)
    // ends failed, with a log line.
    virtual Request* createRequest(int32_t kind, const char* url, void* user, int64_t resumeOffset,
                                   const void* uploadBytes, int64_t uploadLength, int64_t byteLimit) = 0;
    // The transfer stops soon and the request is dropped without any listener call.
    virtual bool cancelRequest(Request* request) = 0;
    // Main thread, every frame: delivers bytes, progress and ends.
    virtual void update() = 0;

protected:
    Listener* mListener;
};
