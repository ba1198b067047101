// The content module's start and end, its set-up from the configuration and the update check with the server.
#include "ZEVEngine/native/common/content.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content_internal.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/network/GSProtocol.h"

namespace content {

using namespace internal;

namespace internal {

// The one instance behind both the registry and the update check, built on the first call. It
// outlives shutdown, so init resets its fields, and its lock exists only between init and
// shutdown.
State& state() {
    static State gState;
    return gState;
}

}  // namespace internal

namespace {

// init and shutdown walk this same table, which keeps subscriptions and removals paired. A number
// added here also needs a case in onEvent, or it ends in the default branch.
constexpr unsigned char kEvents[] = {EVENT_STATIC_CONTENT_UPDATE_INFO, EVENT_GS_REQUEST_FINISHED,
                                     EVENT_CONFIGS_UPDATED, EVENT_DEFINE_SERVICE_PARAMS};
// The same suffix that addContentInfo appends when it builds a path, so a name cut from a file
// leads back to that file: "maps.zip" gives "maps", whose path ends in "maps.zip" again.
constexpr const char* kZipSuffix = ".zip";

// Listeners receive a pointer to this parameter, which is gone once the function returns, so the
// code has to be read during delivery. 0 stands for success and -1 for a check that could not be
// sent; other values come from the server's answer.
void postRequestComplete(int32_t code) { event::fire(EVENT_CONTENT_REQUEST_COMPLETE, &code); }

// Each child's name is the archive name and the child itself is the description. An entry that
// addContentInfo refuses is skipped and the rest are still registered.
void registerList(plist::Elem contentList) {
    const int32_t count = contentList.getNumElems();
    ZEV_ASSERT(state().contents.size() + contentList.getNumElems() <= ENGINE_CONTENT_MAX_NUM);
    for (int32_t i = 0; i < count; ++i) {
        plist::Elem description = contentList.getElemByIndex(i);
        addContentInfo(description.getName(), description);
    }
}

// The versioned list replaces the plain one as a whole, and the two are not merged: when
// "content_2.5.0" exists, nothing under "content" is read.
plist::Elem listOf(plist::Elem root, const char* versioned, const char* plain) {
    plist::Elem list = root.getElem(versioned);
    return list ? list : root.getElem(plain);
}

bool isListed(const std::vector<ContentName>& names, const char* name) {
    return std::any_of(names.begin(), names.end(), [name](const ContentName& listed) { return listed == name; });
}

// Archives known to need a check: registered ones that are required or on disk, then archives found on disk.
std::vector<ContentName> namesToCheck() {
    std::vector<ContentName> names;
    for (const auto& content : state().contents) {
        // A required archive is asked for even when it is not on disk; its MD5 value is then "0".
        if (content->require || file::isExists(file::stPersistentStorage, content->path)) {
            ZEV_LOG_INFO("namesToCheck add from gContents: '%s'\n", content->name.c_str());
            names.push_back(content->name);
        }
    }
    if (!file::openDir(file::stPersistentStorage, kContentFolder)) {
        ZEV_LOG_ERROR("Fail to openDir: '%s'\n", kContentFolder);
        return names;
    }
    // Names are gathered first and registered after closeDir. The directory listing has no handle
    // of its own, and registering opens archives to compute their MD5.
    std::vector<ContentName> found;
    const uint32_t suffixLength = std::strlen(kZipSuffix);
    for (const char* fileName = file::getNextNameInDir(); fileName; fileName = file::getNextNameInDir()) {
        const uint32_t length = std::strlen(fileName);
        // The first test also guards the unsigned subtractions after it: a length of 3 minus 4
        // would wrap around. "maps.zip" has length 8 and leaves a name of 4 characters, while a
        // bare ".zip" is skipped. A leftover "maps.zip.patching" fails the suffix comparison.
        if (length <= suffixLength || length - suffixLength > ContentName::capacity() ||
            std::strcmp(fileName + length - suffixLength, kZipSuffix) != 0) {
            continue;
        }
        found.emplace_back(fileName, length - suffixLength);
    }
    file::closeDir();
    for (const ContentName& name : found) {
        // getOrAddContent registers an archive that the configuration doesn't mention. It gives
        // null when the name is refused or the registry is full, and such a file is not checked.
        if (!isListed(names, name) && getOrAddContent(name)) names.push_back(name);
    }
    return names;
}

// Handles an archive that the server no longer has. An open one is left alone, file and entry,
// because its zip handle is still in use.
void deleteContent(ContentInfo& content) {
    if (content.openCount > 0) return;
    if (file::isExists(file::stPersistentStorage, content.path)) {
        const bool removed = file::remove(file::stPersistentStorage, content.path);
        ZEV_LOG_INFO("Removed file '%s' with result: %d\n", content.path.c_str(), removed ? 1 : 0);
        // This may destroy the entry that the parameter refers to, so the path is logged before
        // and content must not be touched after. The texture cache is cleared only on this branch,
        // where a file had been there to load from.
        forget(&content);
        texture_cache::clear();
    } else {
        forget(&content);
    }
}

// Takes the update information that arrives with the application start instead of through a
// request of this module. Here a failure is an "error" child of the answer itself. A null info is
// handled like an answer without an error.
void onStaticContentInfo(const plist::Elem* info) {
    plist::Elem answer = info ? *info : plist::Elem();
    plist::Elem error = answer.getElem("error");
    if (error) {
        const int32_t code = error.getElem("code").getInt(0);
        ZEV_LOG_ERROR("Content update from application start request was failed with error code '%d' and msg is '%s'\n",
                      code, error.getElem("message").getString(""));
        postRequestComplete(code);
        return;
    }
    applyUpdateResponseInfo(answer);
    postRequestComplete(0);
}

void onCheckAnswer(const GSProtocol::Response& response) {
    // Cleared before anything else runs, because a listener of the completion event may start a
    // new check. Its requestDiffs would otherwise cancel this finished request, and clearing later
    // would wipe the handle of the new one.
    state().checkRequest = nullptr;
    if (response.info) {
        applyUpdateResponseInfo(plist::Elem(response.info));
    } else {
        ZEV_LOG_ERROR("Content update request was failed with error code '%d' and msg is '%s'\n", response.errorCode,
                      response.errorMessage ? response.errorMessage : "");
    }
    postRequestComplete(response.errorCode);
}

// An absent or empty address brings back the default, so an address from earlier parameters does
// not linger.
void onDefineServiceParams() {
    const char* url = plist::Elem(account_new::getControlParams()).getElem("url_static_content").getString("");
    if (*url) {
        state().updateCheckUrl = url;
        ZEV_LOG_INFO("Static Content URL changed by define service to '%s'\n", url);
    } else {
        state().updateCheckUrl = kDefaultUpdateCheckUrl;
    }
}

}  // namespace

bool init() {
    State& s = state();
    // The lock comes first, as every handler and operation below takes it.
    s.lock = createCriticalSection();
    {
        // The state is static and may hold values from an earlier run, so each field is set again.
        // No archive is registered here: that happens in setup, once the "content" configuration
        // is announced.
        CriticalSectionLock lock(s.lock);
        s.contents.clear();
        s.downloads.clear();
        s.updateCheckUrl = kDefaultUpdateCheckUrl;
        s.checkRequest = nullptr;
        s.clearTextureCache = false;
        s.lastProgress = 0;
    }
    // Not under the module lock: the bus delivers into onEvent, which takes it.
    for (unsigned char number : kEvents) event::subscribeHandler(number, &onEvent);
    if (!file::isDirectory(file::stPersistentStorage, kContentFolder) &&
        !file::createDirectory(file::stPersistentStorage, kContentFolder)) {
        ZEV_ASSERT(!"Fail to create directory!");
    }
    return true;
}

void shutdown() {
    State& s = state();
    // The handlers go first, because onEvent takes the lock that is destroyed at the end.
    for (unsigned char number : kEvents) event::unsubscribeHandler(number, &onEvent);
    {
        CriticalSectionLock lock(s.lock);
        // ContentInfo has no destructor that closes its zip handle, so each open archive is closed
        // here before the registry drops it.
        for (const auto& content : s.contents) {
            if (content->archive) file::zipClose(content->archive, true);
            content->archive = nullptr;
            content->openCount = 0;
        }
        s.downloads.clear();
        s.contents.clear();
        s.checkRequest = nullptr;
    }
    // The block above has ended by now, so the lock is released before it is destroyed.
    destroyCriticalSection(s.lock);
    s.lock = nullptr;
}

void setup() {
    CriticalSectionLock lock(state().lock);
    // The downloads share their ContentInfo with the registry. Rebuilding the list during a run
    // would leave them holding entries that the registry no longer knows.
    if (isDownloading()) {
        ZEV_LOG_WARNING("Fail to setup info, downloading not completed!\n");
        return;
    }
    // An open archive stays known: its handle is still registered with the file system.
    auto& contents = state().contents;
    contents.erase(std::remove_if(contents.begin(), contents.end(),
                                  [](const auto& content) { return content->openCount == 0; }),
                   contents.end());
    plist::Elem root(config::get(ctContent));
    // The order decides who wins: addContentInfo returns a known entry unchanged, so a name in
    // this list keeps its description against both the listeners of the event and the iOS list
    // that follows.
    registerList(listOf(root, "content_2.5.0", "content"));
    event::fire(EVENT_CONTENT_SETUP, nullptr);
    registerList(listOf(root, "content_ios_2.5.0", "content_ios"));
}

void checkForUpdates(gs_protocol::KeyValues* list) {
    CriticalSectionLock lock(state().lock);
    // Only a check that this module sends itself stops the running downloads; filling a caller's
    // list leaves them going.
    if (!list) cancelDownloadsLocked();
    std::vector<ContentName> names = namesToCheck();
    if (list) {
        fillArgsForRequestDiffs(names.data(), static_cast<uint32_t>(names.size()), *list);
    } else if (!requestDiffs(names.data(), static_cast<uint32_t>(names.size()))) {
        postRequestComplete(-1);
    }
}

void requestContentInfo(const ContentName* names, uint32_t count) {
    CriticalSectionLock lock(state().lock);
    cancelDownloadsLocked();
    if (!requestDiffs(names, count)) postRequestComplete(-1);
}

// A null name becomes an empty one, which the registry refuses. No pair is built, requestDiffs
// answers false and listeners get -1.
void requestContentInfo(const char* name) {
    ContentName one(name ? name : "");
    requestContentInfo(&one, 1);
}

// Adds one pair per archive that may be updated now. Unknown names are registered on the way, so
// an archive not yet on disk goes out with "0" as its MD5.
void fillArgsForRequestDiffs(const ContentName* names, uint32_t count, gs_protocol::KeyValues& list) {
    CriticalSectionLock lock(state().lock);
    for (uint32_t i = 0; i < count; ++i) {
        ContentInfo* content = getOrAddContent(names[i]);
        if (!content) {
            ZEV_LOG_WARNING("requestDiffs: Content archive with name '%s' does not exists!!!\n", names[i].c_str());
            continue;
        }
        // An open archive is left out because applyDownloadData would refuse to replace it anyway.
        if (content->openCount > 0) {
            ZEV_LOG_WARNING("requestDiffs: Couldn't request content archive with name '%s', because it's in use!!!\n",
                            names[i].c_str());
            continue;
        }
        // Holds because updateMD5 writes "0" before it tries anything else.
        ZEV_ASSERT(!content->md5Value.empty());
        addKeyValue(list, content->name, content->md5Value);
    }
}

bool requestDiffs(const ContentName* names, uint32_t count) {
    CriticalSectionLock lock(state().lock);
    const uint32_t numNames = count;
    ZEV_ASSERT(numNames <= ENGINE_CONTENT_MAX_NUM);
    if (numNames > ENGINE_CONTENT_MAX_NUM) {
        ZEV_LOG_ERROR("requestDiffs failed, numNames > ENGINE_CONTENT_MAX_NUM! %d > %d", numNames,
                      ENGINE_CONTENT_MAX_NUM);
        return false;
    }
    // One check is in flight at a time. The old request is cancelled even if it then turns out
    // that there is nothing new to send.
    if (state().checkRequest) {
        GSProtocol::cancelRequest(state().checkRequest);
        state().checkRequest = nullptr;
    }
    KeyValues pairs;
    fillArgsForRequestDiffs(names, count, pairs);
    // With every name refused or in use there is nothing to ask, and the callers report the false
    // as -1.
    if (isKeyValuesEmpty(pairs)) return false;
    state().checkRequest = GSProtocol::makeRequest(state().updateCheckUrl, pairs, GSProtocol::getDefaultQueue());
    return state().checkRequest != nullptr;
}

void applyUpdateResponseInfo(plist::Elem info) {
    CriticalSectionLock lock(state().lock);
    ZEV_LOG_INFO("Content update request was successfull:\n%s\n", info.getElem("info").getString(""));
    const int32_t count = info.getNumElems();
    for (int32_t i = 0; i < count; ++i) {
        plist::Elem entry = info.getElemByIndex(i);
        // The answer also carries plain values, such as the "info" text logged above; only
        // dictionaries describe archives.
        if (entry.getType() != plist::tDict) continue;
        const char* name = entry.getElem("name").getString("");
        const char* type = entry.getElem("type").getString("");
        const char* url = entry.getElem("url").getString("");
        const char* version = entry.getElem("state").getString("");
        const int32_t size = entry.getElem("size").getInt(0);
        ContentInfo* content = getOrAddContent(name);
        if (!content) {
            ZEV_LOG_WARNING("Content with name '%s' not registered!\n", name);
            continue;
        }
        // "delete" removes the local archive and any other type queues a download. Of those,
        // "update" marks a patch for the existing archive, and the rest count as full archives.
        if (std::strcmp(type, "delete") != 0) {
            ZEV_LOG_INFO("New content with name '%s', type '%s' and size '%d' ready to download from url:\n%s\nmd5 is '%s'\n",
                         name, type, size, url, version);
            addDownload(content, url, size, std::strcmp(type, "update") == 0, version);
        } else {
            ZEV_LOG_INFO("Content with name '%s' and size '%d' doesn't exist on server (contentType is '%s'), url:\n%s\nmd5 is '%s'\n",
                         name, size, type, url, version);
            deleteContent(*content);
        }
    }
}

// The lock stays held while the handlers fire further events, so a listener that calls back into
// this module takes it a second time on the same thread. The lock has to be re-entrant for that.
void onEvent(unsigned char number, void* data) {
    CriticalSectionLock lock(state().lock);
    switch (number) {
        case EVENT_GS_REQUEST_FINISHED: {
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            // Requests of other modules end with the same event, so the handle is compared. The
            // null test keeps a response without a handle from matching when no check is running.
            if (response && state().checkRequest && response->request == state().checkRequest) onCheckAnswer(*response);
            break;
        }
        case EVENT_STATIC_CONTENT_UPDATE_INFO:
            onStaticContentInfo(static_cast<const plist::Elem*>(data));
            break;
        case EVENT_CONFIGS_UPDATED:
            // Null data counts as every document changed. Otherwise bit ctContent, value 2,
            // decides: a mask of 6 runs setup, a mask of 1 does not.
            if (!data || (*static_cast<const uint64_t*>(data) & (uint64_t(1) << ctContent))) setup();
            break;
        case EVENT_DEFINE_SERVICE_PARAMS:
            onDefineServiceParams();
            break;
        default:
            break;
    }
}

}  // namespace content

#ifdef ZEV_TEST_HOOKS
namespace content::testing {

// The pointer leads into the shared state, so read it before the address changes again.
const char* getUpdateCheckUrl() { return state().updateCheckUrl.c_str(); }

}  // namespace content::testing
#endif
