#pragma once

#include <curl/curl.h>

#include <string>

#include "ZEVEngine/native/core/zev_log.h"

struct TransferStats;

// The engine's libcurl support, shared by the request transport and the stream transport: the one-time
// global set-up with its deferred tear-down, and a locked pool of reusable easy handles that start every
// transfer from one baseline (TLS peer and host verification on, the CA-file setting when given).
namespace zev_curl {

// False when already initialised or when libcurl cannot start. Reads the CA-file setting.
bool init();
// Ends the module now, or, while handles are out, once the last one is back: the main thread finishes it at
// its next call here (freeHandle, isShutdownPending or init). Worker threads never end the module.
void shutdown();
// An easy handle reset to the baseline; null when not initialised or libcurl fails.
CURL* obtainHandle();
void freeHandle(CURL* handle);
bool isShutdownPending();
// Handles handed out and not yet given back: transfers in flight.
size_t getNumActiveHandles();
// Fills the record from a finished transfer; false (present flag clear) when a value cannot be read.
bool getTransferStats(CURL* handle, TransferStats& stats);

// curl_easy_setopt with the failure logged; false when libcurl refuses the option.
template <typename T>
bool setOption(CURL* handle, CURLoption option, T value) {
    const CURLcode code = curl_easy_setopt(handle, option, value);
    if (code == CURLE_OK) return true;
    ZEV_LOG_ERROR("curl_easy_setopt '%s' failed with code '%d' and msg: '%s'!\n\n", std::to_string(option).c_str(),
                  code, curl_easy_strerror(code));
    return false;
}

}  // namespace zev_curl
