#pragma once

#include <curl/curl.h>

#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/network/stream/NetworkStreamAPI.h"
#include "ZEVEngine/native/tools/MemoryBuffer.h"
#include "ZEVEngine/native/tools/simple_array.h"

// Type 0 of the stream transport: each request is one synchronous libcurl transfer on a worker task of
// its own, at most 16 at once. The worker hands bytes, progress and the end of the transfer over through
// the stream's lock; update() delivers them on the main thread.
class NetworkStreamAPICurl : public NetworkStreamAPI {
public:
    static constexpr int32_t kMaxStreams = 16;
    static constexpr long kTimeoutSeconds = 300;
    static constexpr long kConnectTimeoutSeconds = 10;

    struct StreamInfo {
        CriticalSection* lock = nullptr;
        task::Task* task = nullptr;
        MemoryBuffer buffer{MemoryBuffer::fAutoGrow | MemoryBuffer::fSafeMode};
        int64_t total = 0;
        int64_t transferred = 0;
        int64_t uploadPosition = 0;
        CURL* curl = nullptr;
        curl_slist* headers = nullptr;
        bool cancelled = false;
        bool finished = false;
        bool dataReady = false;
        bool orphaned = false;  // the transport is gone: the worker frees the stream
        bool overLimit = false;  // the answer passed byteLimit: the worker cut the transfer
        int64_t byteLimit = 0;
        int32_t kind = 0;
        int32_t status = 4;
        int32_t httpCode = -1;
        int32_t resultCode = -1;
        Request* request = nullptr;
    };

    explicit NetworkStreamAPICurl(Listener* listener);
    ~NetworkStreamAPICurl() override;

    bool init() override { return true; }
    int32_t getType() const override { return 0; }
    Request* createRequest(int32_t kind, const char* url, void* user, int64_t resumeOffset, const void* uploadBytes,
                           int64_t uploadLength, int64_t byteLimit) override;
    bool cancelRequest(Request* request) override;
    void update() override;

private:
    bool setupCurl(StreamInfo& stream);
    void removeStream(int32_t index);
    // Delivers what the stream has for the listener; false when the stream was removed.
    bool deliver(int32_t index);

    SimpleArray<StreamInfo*, kMaxStreams> mStreams;
};
