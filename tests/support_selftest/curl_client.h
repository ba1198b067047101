#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

// One libcurl transfer as the tests of the rigs make it: peer and host verified against caFile.
struct CurlCall {
    std::string url;
    std::string method = "GET";      // GET, POST, HEAD or PUT
    std::string body{};              // POST and PUT body
    std::vector<std::string> headers{};
    std::string caFile{};
    long timeoutMs = 10000;
};

struct CurlResult {
    CURLcode code = CURLE_OK;
    long httpCode = 0;
    std::string body;
    std::string headers;             // the answer's header block, raw
    curl_off_t contentLength = -1;   // announced length, -1 when none

    bool hasHeader(const std::string& line) const;
};

CurlResult perform(const CurlCall& call);
