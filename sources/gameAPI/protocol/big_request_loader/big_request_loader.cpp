/*
 * Keeps named plist documents that are downloaded on demand, cached in the documents folder and
 * handed to script handlers. A query finds or creates the request by name and starts its download;
 * onLoadComplete matches the answer by URL, stores the tree and calls the handler. Without a URL
 * the request waits as pending until setUrl supplies one. The requests share one vector, so a
 * reference into it holds only until addRequest next adds an entry. init restores what earlier
 * runs saved, while temporary requests stay in memory.
 */
#include "sources/gameAPI/protocol/big_request_loader/big_request_loader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_tools.h"

namespace {

constexpr const char* kIndexFile = "big_requests_v2.plist";
constexpr size_t kMaxName = 31;
constexpr size_t kMaxUrl = 511;
constexpr size_t kMaxHandlerName = 31;

struct Request {
    std::string name;
    std::string url;
    bool temporary = false;
    int32_t time = 0;
    // Owned by the request, but there is no destructor to free it: releaseData must run before the
    // entry is dropped or the pointer replaced.
    plist::Element* data = nullptr;
    // Also true while the request waits for a URL, which keeps refresh and query from starting it
    // twice.
    bool downloading = false;
    bool pending = false;
    // The URL the running transfer was started with. It is kept apart from url because setUrl may
    // change that one before the answer arrives.
    std::string downloadingUrl;
    std::string handlerTable;
    std::string handlerFunction;
};

std::vector<Request> gRequests;

std::string cut(const char* text, size_t limit) { return text ? std::string(text, strnlen(text, limit)) : ""; }

// For example, the request "shop" is stored in big_req_shop.plist.
std::string fileOf(const Request& request) { return "big_req_" + request.name + ".plist"; }

// A request name becomes part of a file name: nothing that leaves the documents folder.
bool isSafeName(const char* name) {
    if (!name || !*name) {
        ZEV_ASSERT(!"name && *name");
        return false;
    }
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) {
        ZEV_LOG_ERROR("Big request name '%s' is refused\n", name);
        return false;
    }
    return true;
}

void releaseData(Request& request) {
    if (request.data) plist::releaseElement(request.data);
    request.data = nullptr;
}

// The name gets the same cut as in addRequest, so a name longer than 31 characters still finds its
// entry.
int32_t findRequest(const char* name) {
    for (size_t i = 0; i < gRequests.size(); ++i)
        if (gRequests[i].name == cut(name, kMaxName)) return static_cast<int32_t>(i);
    return -1;
}

// Returns the index of the existing or new entry, or -1 for a refused name. An existing entry
// keeps its temporary flag whatever is passed here.
int32_t addRequest(const char* name, bool temporary) {
    if (!isSafeName(name)) return -1;
    const int32_t found = findRequest(name);
    if (found >= 0) return found;
    Request request;
    request.name = cut(name, kMaxName);
    request.temporary = temporary;
    gRequests.push_back(std::move(request));
    return static_cast<int32_t>(gRequests.size()) - 1;
}

// Maps each name to the time of its data. Requests without data are left out, which is how clear
// removes an entry from the index.
bool saveIndex() {
    plist::Element* index = plist::createElement(plist::tDict, nullptr, nullptr);
    for (const Request& request : gRequests)
        if (request.data && !request.temporary) plist::Elem(index).addInt(request.name.c_str(), request.time);
    const bool saved = savePlistToFile(kIndexFile, file::stDocuments, index, true);
    plist::releaseElement(index);
    return saved;
}

bool saveRequest(const Request& request) {
    if (request.downloading || !request.data || request.temporary) {
        ZEV_ASSERT(!"!request.isDownloading && request.data.isValid() && !request.isTemporary");
        return false;
    }
    // The data file is written before the index, and a failed write leaves the index as it was.
    return savePlistToFile(fileOf(request).c_str(), file::stDocuments, request.data, true) && saveIndex();
}

void notify(const Request& request) {
    ZEV_ASSERT(!request.downloading);
    if (request.handlerTable.empty() || request.handlerFunction.empty()) return;
    const double failed = request.data ? 0.0 : 1.0;
    if (request.data) {
        // The script only borrows the tree for the length of the call; the request goes on owning
        // it.
        const ScriptElem lent = engine_export::lendTree(request.data);
        callLuaProc(request.handlerTable.c_str(), request.handlerFunction.c_str(), failed, lent);
        engine_export::endLoan(lent);
    } else {
        callLuaProc(request.handlerTable.c_str(), request.handlerFunction.c_str(), failed,
                    static_cast<const char*>(nullptr));
    }
}

bool startDownload(Request& request) {
    // With no URL yet nothing goes to the network; the request is only marked, and setUrl makes
    // the real start.
    if (request.url.empty()) {
        request.downloading = true;
        request.pending = true;
        return true;
    }
    request.downloading = network_stream::downloadData(request.url.c_str(), &big_request_loader::onLoadComplete);
    ZEV_ASSERT(request.downloading && "request.isDownloading");
    if (request.downloading) request.downloadingUrl = request.url;
    return request.downloading;
}

void refresh(const char* name) {
    const int32_t index = addRequest(name, false);
    if (index >= 0 && !gRequests[index].downloading) startDownload(gRequests[index]);
}

}  // namespace

namespace big_request_loader {

void init() {
    plist::Element* index = loadPlistFromFile(kIndexFile, file::stDocuments);
    const plist::Elem list(index);
    for (int32_t i = 0; i < list.getNumElems(); ++i) {
        const plist::Elem child = list.getElemByIndex(i);
        const int32_t at = addRequest(child.getName(), false);
        if (at < 0) continue;
        // Valid for this pass only, since addRequest in the next one may move the vector's
        // elements.
        Request& request = gRequests[at];
        request.time = child.getInt(0);
        // If no tree comes back, the entry stays without data and the next query downloads it.
        request.data = loadPlistFromFile(fileOf(request).c_str(), file::stDocuments);
    }
    if (index) plist::releaseElement(index);
    event::subscribeHandler(EVENT_STAR_BASE_RELEASED, &onEvent);
}

void shutdown() {
    event::unsubscribeHandler(EVENT_STAR_BASE_RELEASED, &onEvent);
    for (Request& request : gRequests) releaseData(request);
    gRequests.clear();
}

// Returns true when the request is settled, normally with the handler already called, and false
// when the handler will be called after the download. Each query replaces the handler of the one
// before, so only the latest is told.
bool query(const char* name, const char* handlerTable, const char* handlerFunction, bool temporary) {
    if (findRequest(name) < 0) {
        if (addRequest(name, temporary) < 0) {
            Request refused;
            refused.handlerTable = cut(handlerTable, kMaxHandlerName);
            refused.handlerFunction = cut(handlerFunction, kMaxHandlerName);
            notify(refused);
            return true;
        }
        // The entry already exists here, so the false that refresh passes to addRequest does not
        // undo the temporary flag.
        refresh(name);
    }
    const int32_t index = findRequest(name);
    if (index < 0) {
        ZEV_LOG_ERROR("WTF?! Fail to get request by name '%s' after loading!\n", name ? name : "null");
        return true;
    }
    Request& request = gRequests[index];
    request.handlerTable = cut(handlerTable, kMaxHandlerName);
    request.handlerFunction = cut(handlerFunction, kMaxHandlerName);
    // If the download cannot start, downloading stays false and notify below reports the failure
    // at once.
    if (!request.data && !request.downloading) startDownload(request);
    if (request.downloading) return false;
    notify(request);
    return true;
}

void refreshIfOlder(const char* name, int32_t time) {
    const int32_t index = addRequest(name, false);
    if (index < 0) return;
    // Data stamped 100 is refreshed for a time of 150 but not for 100. A new entry has time 0, so
    // any positive time downloads it.
    if (gRequests[index].time < time && !gRequests[index].downloading) refresh(name);
}

void clearTemporaryOlderThan(int32_t time) {
    for (Request& request : gRequests) {
        if (!request.temporary || request.time >= time || request.downloading) continue;
        // The entry itself stays, but without a URL the next query waits until setUrl gives a new
        // one.
        request.url.clear();
        releaseData(request);
    }
}

void setUrl(const char* name, const char* url) {
    if (!url || !*url) {
        ZEV_ASSERT(!"url && *url");
        return;
    }
    const int32_t index = addRequest(name, false);
    if (index < 0) return;
    Request& request = gRequests[index];
    request.url = cut(url, kMaxUrl);
    if (request.pending) {
        // Cleared before starting, so a later setUrl does not start the same download again.
        request.pending = false;
        startDownload(request);
    }
}

void clear(const char* name) {
    if (!isSafeName(name)) return;
    const int32_t index = findRequest(name);
    if (index < 0) return;
    Request& request = gRequests[index];
    // The data has to go before saveIndex runs, because that lists every lasting request that
    // still has data.
    releaseData(request);
    request.url.clear();
    // The file goes with its index entry, so no stale copy is left behind.
    const std::string path = fileOf(request);
    if (file::isExists(file::stDocuments, path.c_str())) file::remove(file::stDocuments, path.c_str());
    saveIndex();
}

void onLoadComplete(const char* url, void* bytes, int64_t size, bool&) {
    Request* request = nullptr;
    for (Request& candidate : gRequests)
        if (url && candidate.downloading && candidate.downloadingUrl == url) request = &candidate;
    if (!request) {
        ZEV_LOG_WARNING("Fail to get big request by url '%s'!\n", url ? url : "null");
        return;
    }
    // The old tree is released before the answer is examined, so a failed download leaves no data
    // and the handler is told of the failure.
    releaseData(*request);
    // Must be cleared before saveRequest and notify, which both assert that no download is
    // running.
    request->downloading = false;
    request->downloadingUrl.clear();
    const auto length = static_cast<uint32_t>(size > 0 ? size : 0);
    if (bytes && plist::isPlistData(bytes, length)) {
        char description[600];
        std::snprintf(description, sizeof(description), "dataSize='%d', url='%s'", static_cast<int32_t>(length), url);
        request->data = game_tools::loadPlistChecked(bytes, length, nullptr, description, __FILE__, __LINE__);
    }
    if (request->data) {
        const int64_t serverTime = GSProtocol::getLastServerTime();
        // Stamps the data with server time, or the device clock when that is 0; refreshIfOlder and
        // clearTemporaryOlderThan compare against this stamp.
        request->time = static_cast<int32_t>(serverTime != 0 ? serverTime : zev_time::getSecondsSince1970());
        if (!request->temporary) saveRequest(*request);
    } else {
        ZEV_LOG_WARNING("Big request to url '%s' was failed!\n", url);
    }
    notify(*request);
}

// Forgets the handlers but keeps requests and data, so a download that ends later is still stored
// while notify finds no handler to call.
void onEvent(unsigned char event, void*) {
    if (event != EVENT_STAR_BASE_RELEASED) return;
    for (Request& request : gRequests) {
        request.handlerTable.clear();
        request.handlerFunction.clear();
    }
}

}  // namespace big_request_loader
