#pragma once

#include <curl/curl.h>

#include "ZEVEngine/native/network/NetworkAPI.h"

// The libcurl transport: one multi handle pumped once per frame without waiting.
class NetworkAPICurl : public NetworkAPI {
public:
    explicit NetworkAPICurl(Listener* listener) : NetworkAPI(listener) {}
    ~NetworkAPICurl() override;

    bool init() override;
    int32_t getType() const override { return 0; }
    bool createRequest(Transfer* request) override;
    bool cancelRequest(Transfer* request) override;
    bool releaseRequest(Transfer* request) override;
    void update(float step) override;
    double getStartTransferTime(Transfer* request) override;
    int32_t getMessageSize(const google::protobuf::MessageLite& message) override;
    bool serializeMessage(const google::protobuf::MessageLite& message, DataBuffer& buffer) override;

private:
    CURLM* mMultiCurl = nullptr;
    // Running transfers the last update saw; -1 makes the next update look for finished ones.
    int32_t mRunningCount = 0;
    curl_slist* mHeaders = nullptr;
};
