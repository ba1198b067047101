#pragma once

#include <cstdint>
#include <memory>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/simple_string.h"

struct zip;

namespace gs_protocol {
class KeyValues;
}

// The downloadable content archives in "downloadable_content" (persistent storage): which exist, the
// update check with the game server, one download at a time with resume, full archives and content
// patches applied and validated, and events 33 to 37. Main thread only; every operation takes the
// module's lock.
namespace content {

constexpr uint32_t ENGINE_CONTENT_MAX_NUM = 1024;
constexpr const char* kContentFolder = "downloadable_content";
constexpr const char* kDefaultUpdateCheckUrl = "proto_gs_api/static_content/check_updates";

using ContentName = SimpleString<128>;

struct ContentInfo {
    ContentName name;
    SimpleString<256> path;     // relative to stPersistentStorage
    bool require = false;       // checked with the server even when not on disk
    SimpleString<33> md5Value;  // "0" when the file does not exist, else the archive's content MD5
    int32_t openCount = 0;
    zip* archive = nullptr;
};

enum DownloadState : int32_t {
    dsQueued = 0,
    dsDownloading = 1,
    dsDone = 2,
    dsFailed = 3,
    dsCancelled = 4,
};

struct DownloadInfo {
    std::shared_ptr<ContentInfo> content;  // kept alive while the download exists, even when forgotten
    SimpleString<512> url;
    SimpleString<256> tempFile;  // relative to stPersistentStorage
    int32_t expectedSize = 0;
    bool patch = false;
    int32_t resumeOffset = 0;
    int32_t state = dsQueued;
};

bool init();
void shutdown();

// With a list: adds the name/MD5 pairs of the archives to check. Without: cancels the downloads and
// sends the update check (EVENT_CONTENT_REQUEST_COMPLETE with -1 when it cannot be sent).
void checkForUpdates(gs_protocol::KeyValues* list);
void requestContentInfo(const ContentName* names, uint32_t count);
void requestContentInfo(const char* name);
void startDownload();
bool retryDownload(const char* name);
void cancelDownloads();
bool isDownloading();
// Sum of the expected sizes of every download not cancelled.
uint32_t getTotalDownloadSize();
bool hasContentFile(const char* name);
bool open(const char* name);
void close(const char* name);
bool remove(const char* name);

// Registry. A name must be a plain file name (no folders, not "." or ".."); null when refused.
ContentInfo* addContentInfo(const char* name, plist::Elem description);
ContentInfo* getOrAddContent(const char* name);
ContentInfo* findContent(const char* name);
// Registers the archives of the "content" configuration (EVENT_CONTENT_SETUP between the two lists).
void setup();
void applyUpdateResponseInfo(plist::Elem info);
bool addDownload(ContentInfo* content, const char* url, int32_t size, bool patch, const char* state);
bool startNextDownload();
void onDownloadComplete();
void fillArgsForRequestDiffs(const ContentName* names, uint32_t count, gs_protocol::KeyValues& list);
bool requestDiffs(const ContentName* names, uint32_t count);

// Event handlers (38, 80, 31, 118).
void onEvent(unsigned char event, void* data);

}  // namespace content

#ifdef ZEV_TEST_HOOKS
namespace content::testing {

// Test builds only: the download list and the update-check URL as they are now.
const DownloadInfo* getDownload(const char* name);
const char* getUpdateCheckUrl();
// A download that counts as running without any transfer: a run stays open until the test ends it.
void addRunningDownload(const char* name);

}  // namespace content::testing
#endif
