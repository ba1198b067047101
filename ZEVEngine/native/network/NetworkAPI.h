#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

namespace google::protobuf {
class MessageLite;
}

// The request/response transport under the game-server request layer: one serialised envelope per
// transfer as an HTTP POST, the answer collected into the request's receive buffer. Main thread only.
class NetworkAPI {
public:
    // Transfer status passed to the listener.
    enum Status : int32_t {
        rsOK = 0,             // an HTTP answer arrived, whatever its code
        rsNetworkError = 1,
        rsTimeout = 2,
        rsInternalError = 3,
    };

    // A block of bytes a queue lends its requests; storage comes from zev_malloc.
    struct DataBuffer {
        bool inUse;
        uint32_t capacity;
        uint8_t* storage;
        uint32_t size;
        uint32_t position;
    };

    // What the transport reads and writes of one request; the request layer's record starts with it.
    struct Transfer {
        bool running;
        void* api;  // the transport's handle of the current transfer
        DataBuffer* sendBuffer;
        DataBuffer* receiveBuffer;
        SimpleString<512> url;
        TransferStats stats;
        uint32_t timeout;  // seconds for one attempt
    };

    class Listener {
    public:
        virtual void onRequestFinished(Transfer* request, int32_t status, int32_t httpCode, const char* errorText,
                                       int32_t resultCode) = 0;

    protected:
        ~Listener() = default;
    };

    // Type 0: libcurl. Null (with an assertion) for another type or when the transport cannot start.
    static NetworkAPI* create(int32_t type, Listener* listener);
    static void destroy(NetworkAPI* api);
    static const char* getResultName(int32_t status);

    explicit NetworkAPI(Listener* listener) : mListener(listener) {}
    virtual ~NetworkAPI() = default;
    NetworkAPI(const NetworkAPI&) = delete;
    NetworkAPI& operator=(const NetworkAPI&) = delete;

    virtual bool init() = 0;
    virtual int32_t getType() const = 0;
    // Starts sending the request's send buffer to its URL with its queue's timeout.
    virtual bool createRequest(Transfer* request) = 0;
    // Takes the transfer out of the running set; it is never reported.
    virtual bool cancelRequest(Transfer* request) = 0;
    // Drops the transfer handle.
    virtual bool releaseRequest(Transfer* request) = 0;
    // Advances the transfers and reports each finished one to the listener within this call.
    virtual void update(float step) = 0;
    // Seconds from the start of the transfer to its first answer byte.
    virtual double getStartTransferTime(Transfer* request) = 0;
    virtual int32_t getMessageSize(const google::protobuf::MessageLite& message) = 0;
    virtual bool serializeMessage(const google::protobuf::MessageLite& message, DataBuffer& buffer) = 0;

protected:
    Listener* mListener;
};

// New zeroed storage of newSize bytes for the buffer, keeping its bytes when asked; false (buffer
// unchanged) when the memory cannot be had.
bool reallocBuffer(NetworkAPI::DataBuffer& buffer, uint32_t newSize, bool keep);
