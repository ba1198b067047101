#include "ZEVEngine/native/network/zev_curl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/tools.h"

using zev_curl::setOption;

namespace {

CriticalSection* gLock = nullptr;
bool gInited = false;
bool gShutdownPending = false;
std::vector<CURL*> gActive;
std::vector<CURL*> gFree;
// The CA-file setting as read at init; empty: the system store.
std::string gCAFile;

// Ends the module; main thread only, with the lock held and no handle out. Leaves and destroys the lock.
void shutdownImpl() {
    for (CURL* handle : gFree) curl_easy_cleanup(handle);
    gFree.clear();
    curl_global_cleanup();
    if (gShutdownPending) {
        ZEV_LOG_INFO("zev_curl was shutdown successful\n");
        gShutdownPending = false;
    }
    gInited = false;
    CriticalSection* lock = gLock;
    gLock = nullptr;
    leaveCriticalSection(lock);
    destroyCriticalSection(lock);
}

// With the lock held: ends a pending shutdown once every handle is back and the caller is the main thread.
// Workers only hand their handles back, so the lock and the lists never go away under another thread.
bool completePendingShutdown() {
    if (!gShutdownPending || !gActive.empty() || !task::isMainThread()) return false;
    shutdownImpl();
    return true;
}

// Every transfer starts from here, whether its handle is new or reused.
bool resetToBaseline(CURL* handle) {
    return setOption(handle, CURLOPT_URL, static_cast<const char*>(nullptr)) &&
           setOption(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr)) &&
           setOption(handle, CURLOPT_POST, 0L) &&
           setOption(handle, CURLOPT_WRITEFUNCTION, static_cast<curl_write_callback>(nullptr)) &&
           setOption(handle, CURLOPT_WRITEDATA, static_cast<void*>(nullptr)) &&
           setOption(handle, CURLOPT_NOBODY, 0L) &&
           setOption(handle, CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr)) &&
           setOption(handle, CURLOPT_READDATA, static_cast<void*>(nullptr)) &&
           setOption(handle, CURLOPT_UPLOAD, 0L) &&
           setOption(handle, CURLOPT_XFERINFOFUNCTION, static_cast<curl_xferinfo_callback>(nullptr)) &&
           setOption(handle, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr)) &&
           setOption(handle, CURLOPT_NOPROGRESS, 1L) &&
           setOption(handle, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr)) &&
           setOption(handle, CURLOPT_POSTFIELDSIZE, -1L) &&
           // Clearing the post fields makes libcurl's method POST again: back to a plain GET.
           setOption(handle, CURLOPT_HTTPGET, 1L) &&
           setOption(handle, CURLOPT_USERAGENT, static_cast<const char*>(nullptr)) &&
           setOption(handle, CURLOPT_TIMEOUT, 0L) &&
           setOption(handle, CURLOPT_CONNECTTIMEOUT, 0L) &&
           setOption(handle, CURLOPT_PRIVATE, static_cast<void*>(nullptr)) &&
           // Worker threads use handles too: no signals for timeouts.
           setOption(handle, CURLOPT_NOSIGNAL, 1L) &&
           // Callers may name full URLs: nothing but HTTP(S), and no redirects elsewhere.
           setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https") &&
           setOption(handle, CURLOPT_FOLLOWLOCATION, 0L) &&
           setOption(handle, CURLOPT_SSL_VERIFYPEER, 1L) &&
           setOption(handle, CURLOPT_SSL_VERIFYHOST, 2L) &&
           (gCAFile.empty() || setOption(handle, CURLOPT_CAINFO, gCAFile.c_str()));
}

double seconds(CURL* handle, CURLINFO info, bool& ok) {
    curl_off_t microseconds = 0;
    if (curl_easy_getinfo(handle, info, &microseconds) != CURLE_OK) ok = false;
    return static_cast<double>(microseconds) / 1e6;
}

double bytesPerSecond(CURL* handle, CURLINFO info, bool& ok) {
    curl_off_t speed = 0;
    if (curl_easy_getinfo(handle, info, &speed) != CURLE_OK) ok = false;
    return static_cast<double>(speed);
}

}  // namespace

namespace zev_curl {

bool init() {
    if (gLock) {
        enterCriticalSection(gLock);
        // A shutdown still waiting for its handles when the next start-up comes is finished first, if it can be.
        if (!completePendingShutdown()) {
            leaveCriticalSection(gLock);
            return false;
        }
    }
    gLock = createCriticalSection();
    if (!gLock) return false;
    const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
    if (code != CURLE_OK) {
        ZEV_LOG_ERROR("Fail to initialize CURL library, error code is '%d'!\n", code);
        destroyCriticalSection(gLock);
        gLock = nullptr;
        return false;
    }
    gCAFile = settings::get(settings::siCAFile);
    gInited = true;
    return true;
}

void shutdown() {
    if (!gLock) return;
    enterCriticalSection(gLock);
    if (gActive.empty()) {
        shutdownImpl();  // leaves and destroys the lock
        return;
    }
    if (!gShutdownPending) ZEV_LOG_INFO("zev_curl shutdown: not all connections are closed, waiting...\n");
    gShutdownPending = true;
    leaveCriticalSection(gLock);
}

CURL* obtainHandle() {
    CURL* handle = nullptr;
    {
        CriticalSectionLock lock(gLock);
        if (!gInited) {
            ZEV_LOG_ERROR("Fail to obtain curl handle, because substem is not inited!\n");
            return nullptr;
        }
        if (!gFree.empty()) {
            handle = gFree.back();
            gFree.pop_back();
        }
    }
    if (!handle) {
        handle = curl_easy_init();
        if (!handle) {
            ZEV_LOG_WARNING("Fail to init curl handle!\n");
            return nullptr;
        }
    }
    if (!resetToBaseline(handle)) {
        ZEV_ASSERT(!"res");
        curl_easy_cleanup(handle);
        return nullptr;
    }
    CriticalSectionLock lock(gLock);
    gActive.push_back(handle);
    return handle;
}

void freeHandle(CURL* handle) {
    if (!gLock) {
        // The module has ended: nothing keeps the handle for reuse.
        if (handle) curl_easy_cleanup(handle);
        return;
    }
    enterCriticalSection(gLock);
    const auto found = std::find(gActive.begin(), gActive.end(), handle);
    if (found == gActive.end()) {
        ZEV_LOG_ERROR("Curl handle is not active, WTF?!\n");
    } else {
        gActive.erase(found);
    }
    if (handle) gFree.push_back(handle);
    if (completePendingShutdown()) return;  // the lock is gone
    leaveCriticalSection(gLock);
}

bool isShutdownPending() {
    if (!gLock) return false;
    enterCriticalSection(gLock);
    if (completePendingShutdown()) return false;  // the lock is gone
    const bool pending = gShutdownPending;
    leaveCriticalSection(gLock);
    return pending;
}

size_t getNumActiveHandles() {
    if (!gLock) return 0;
    CriticalSectionLock lock(gLock);
    return gActive.size();
}

bool getTransferStats(CURL* handle, TransferStats& stats) {
    stats.present = false;
    bool ok = true;
    const double phases[] = {
        seconds(handle, CURLINFO_NAMELOOKUP_TIME_T, ok),  seconds(handle, CURLINFO_CONNECT_TIME_T, ok),
        seconds(handle, CURLINFO_APPCONNECT_TIME_T, ok),  seconds(handle, CURLINFO_PRETRANSFER_TIME_T, ok),
        seconds(handle, CURLINFO_STARTTRANSFER_TIME_T, ok),
    };
    const double total = seconds(handle, CURLINFO_TOTAL_TIME_T, ok);
    const double download = bytesPerSecond(handle, CURLINFO_SPEED_DOWNLOAD_T, ok);
    const double upload = bytesPerSecond(handle, CURLINFO_SPEED_UPLOAD_T, ok);
    if (!ok) return false;

    stats.present = true;
    int32_t* const phaseValues[] = {&stats.lookup, &stats.connect, &stats.appConnect, &stats.preTransfer,
                                    &stats.startTransfer};
    double previous = 0;
    for (size_t i = 0; i < std::size(phases); ++i) {
        if (phases[i] <= 0) continue;
        *phaseValues[i] = static_cast<int32_t>((phases[i] - previous) * 1000);
        previous = phases[i];
    }
    const double startTransfer = phases[4];
    if (total > 0) {
        if (startTransfer > 0) stats.endTransfer = std::max(0, static_cast<int32_t>((total - startTransfer) * 1000));
        stats.total = static_cast<int32_t>(total * 1000);
    }
    stats.download = static_cast<int32_t>(download);
    stats.upload = static_cast<int32_t>(upload);
    return true;
}

}  // namespace zev_curl
