// The content module's downloads: the queue, one transfer at a time with resume, progress and the end of a run.
#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/common/content_internal.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace content {

using namespace internal;

namespace {

// The download whose transfer is under way for the URL: two entries may share a URL, and only one of them
// is running at a time (a cancelled one may still be running to its end).
DownloadInfo* findDownloadInFlight(const char* url) {
    // A null URL matches no record, so callers take the same path as for an unknown download.
    if (!url) return nullptr;
    // A cancelled record is only remembered while the scan goes on, because a later entry with the
    // same URL may be the one marked dsDownloading, and that one wins.
    DownloadInfo* cancelled = nullptr;
    for (const auto& download : state().downloads) {
        if (std::strcmp(download->url, url) != 0) continue;
        if (download->state == dsDownloading) return download.get();
        if (download->state == dsCancelled && !cancelled) cancelled = download.get();
    }
    return cancelled;
}

// Matches records in any state, cancelled and failed ones too, so a name stays taken until its
// record leaves the list. The pointer holds only while the record does.
DownloadInfo* findDownloadByName(const char* name) {
    for (const auto& download : state().downloads) {
        if (std::strcmp(download->content->name, name) == 0) return download.get();
    }
    return nullptr;
}

// Takes no lock itself; callers hold the module lock while the list is scanned.
bool hasDownloadInState(int32_t downloadState) {
    return std::any_of(state().downloads.begin(), state().downloads.end(),
                       [downloadState](const auto& download) { return download->state == downloadState; });
}

// Writes a received block to the temporary file of the record in flight. A cancelled record still
// takes data, since stopping the transfer is left to onProgress. The flag is raised when no record
// matches or the write fails.
void onData(const char* url, const void* bytes, int64_t length, bool& flag) {
    CriticalSectionLock lock(state().lock);
    DownloadInfo* download = findDownloadInFlight(url);
    if (!download || !file::writeData(file::stPersistentStorage, download->tempFile, bytes,
                                      static_cast<uint32_t>(length), true, true)) {
        flag = true;
    }
}

// Turns the bytes of one transfer into progress of the whole run, on a scale where 10000 is
// complete. It is also the place where a cancelled transfer learns that it has to stop.
void onProgress(const char* url, int32_t, int64_t done, bool& cancel) {
    CriticalSectionLock lock(state().lock);
    DownloadInfo* download = findDownloadInFlight(url);
    if (!download) {
        ZEV_LOG_WARNING("Downaloding in progress, but no info found! Cancelling download...\n");
        cancel = true;
        return;
    }
    // cancelDownloadsLocked only marks the record; the cancel flag set here passes the request on
    // to the transfer.
    if (download->state == dsCancelled) {
        ZEV_LOG_INFO("Cancelling download content with name '%s'...\n", download->content->name.c_str());
        cancel = true;
        return;
    }
    int64_t sum = 0;
    for (const auto& other : state().downloads) {
        // Failed downloads count with their full size just like finished ones, so a failure
        // doesn't hold the run's progress back.
        if (other->state == dsDone || other->state == dsFailed) sum += other->expectedSize;
        // The part kept from an earlier attempt isn't in this transfer's byte count, so it is
        // added here.
        if (other->state == dsDownloading) sum += other->resumeOffset;
    }
    const int64_t total = getTotalDownloadSize();
    // With 400 bytes finished, a resume offset of 100, 50 bytes done and a total of 1000, this
    // gives (50 + 500) * 10000 / 1000 = 5500. The 64-bit operands keep the product from
    // overflowing, and a total of zero gives 0.
    int64_t progress = total > 0 ? (done + sum) * 10000 / total : 0;
    progress = std::clamp<int64_t>(progress, 0, 10000);
    // A retried download leaves the finished sum for a while: the posted value never goes back.
    state().lastProgress = std::max(state().lastProgress, static_cast<int32_t>(progress));
    event::fire(EVENT_CONTENT_DOWNLOADING_PROGRESS, reinterpret_cast<void*>(static_cast<intptr_t>(state().lastProgress)));
}

// A transfer that ended with an error, or whose answer is no part of the file asked for, fails whatever
// its byte count; an answer that is not the asked range spoils the temporary file.
bool transferSucceeded(const char* url, DownloadInfo& download) {
    const network_stream::LastRequestStats* stats = network_stream::getLastRequestStats(url);
    // Without statistics there is nothing to object to here, and the decision falls to
    // applyDownloadData.
    if (!stats) return true;
    // A resumed transfer must be answered with 206 (partial content). A 200 there carries the
    // whole file, which doesn't continue the bytes already stored.
    const int32_t expectedCode = download.resumeOffset > 0 ? 206 : 200;
    // A negative code is not judged here; such a transfer is decided by resultCode below.
    if (stats->httpCode >= 0 && stats->httpCode != expectedCode) {
        ZEV_LOG_WARNING("Download of content '%s' was answered with HTTP code %d!\n", download.content->name.c_str(),
                        stats->httpCode);
        file::remove(file::stPersistentStorage, download.tempFile);
        return false;
    }
    // The temporary file is kept in this case, so that retryDownload can go on from the bytes that
    // arrived.
    if (stats->resultCode != 0) {
        ZEV_LOG_WARNING("Download of content '%s' was interrupted with code %d!\n", download.content->name.c_str(),
                        stats->resultCode);
        return false;
    }
    return true;
}

// Ends one transfer and moves the queue on. Whatever the outcome, startNextDownload runs last, so
// one failure doesn't stop the downloads behind it.
void onComplete(const char* url, int64_t count) {
    CriticalSectionLock lock(state().lock);
    DownloadInfo* download = findDownloadInFlight(url);
    if (!download) {
        ZEV_LOG_WARNING("Downaloding complete, but no info found!\n");
    } else if (download->state != dsCancelled && transferSucceeded(url, *download) &&
               applyDownloadData(*download, count)) {
        download->state = dsDone;
        updateMD5(*download->content);
    } else {
        download->state = dsFailed;
        // A listener may retry or cancel, which can end the download record.
        ContentName name = download->content->name;
        // The event gets a copy of the name, and the record isn't used after it. If a listener
        // retries here, a transfer may already be running, and the call below then changes
        // nothing.
        event::fire(EVENT_CONTENT_DOWNLOADING_ERROR, const_cast<char*>(name.c_str()));
    }
    startNextDownload();
}

// Closing the alert runs the whole check again, so storage freed in the meantime lets the
// downloads start.
void onStorageAlertClosed() { startDownload(); }

}  // namespace

namespace internal {

// Empties the list except for transfers under way, whose callbacks still look up their record by
// URL. With one running, one queued and one finished download, only the first stays, marked
// dsCancelled. The caller holds the module lock.
void cancelDownloadsLocked() {
    auto& downloads = state().downloads;
    for (auto& download : downloads) {
        if (download->state == dsDownloading) download->state = dsCancelled;
    }
    downloads.erase(std::remove_if(downloads.begin(), downloads.end(),
                                   [](const auto& download) { return download->state != dsCancelled; }),
                    downloads.end());
}

}  // namespace internal

void cancelDownloads() {
    CriticalSectionLock lock(state().lock);
    cancelDownloadsLocked();
}

bool isDownloading() {
    CriticalSectionLock lock(state().lock);
    return hasDownloadInState(dsDownloading);
}

// Sums the expected sizes of all records that aren't cancelled. Finished and failed ones stay in
// the sum, so the base of the progress doesn't shrink during a run. Callers already hold the lock,
// which therefore has to allow nested locking by one thread.
uint32_t getTotalDownloadSize() {
    CriticalSectionLock lock(state().lock);
    uint32_t total = 0;
    for (const auto& download : state().downloads) {
        // A negative size counts as 0 and can't lower the total.
        if (download->state != dsCancelled) total += static_cast<uint32_t>(std::max(download->expectedSize, 0));
    }
    return total;
}

// Only queues the download; nothing is transferred until startDownload or a later
// startNextDownload picks it up.
bool addDownload(ContentInfo* content, const char* url, int32_t size, bool patch, const char* downloadState) {
    CriticalSectionLock lock(state().lock);
    // The record shares ownership of the content, which stays alive even if it is taken off the
    // content list during the transfer.
    std::shared_ptr<ContentInfo> shared = findShared(content);
    if (!shared) return false;
    if (findDownloadByName(content->name)) {
        ZEV_LOG_WARNING("Content with name '%s' is downloading now!\n", content->name.c_str());
        return false;
    }
    // The state becomes part of a file name below, so anything that isn't a plain name is refused
    // before a path is built from it.
    if (!file::isPlainFileName(downloadState)) {
        ZEV_LOG_ERROR("Couldn't download content '%s', its state is not a plain file name!\n", content->name.c_str());
        return false;
    }
    auto download = std::make_unique<DownloadInfo>();
    download->content = shared;
    GSURL joined;
    if (!GSProtocol::constructURL(joined, url, true)) return false;
    download->url = joined.c_str();
    // A content "pack" with the state "v2" gets the temporary file "pack_v2", so another state
    // uses another file and doesn't resume from this one.
    download->tempFile.format("%s_%s", content->name.c_str(), downloadState);
    download->expectedSize = size;
    download->patch = patch;
    // Has to come after the temporary file and the expected size are set, because the offset is
    // worked out from both.
    download->resumeOffset = resumeOffsetOf(*download);
    state().downloads.push_back(std::move(download));
    return true;
}

// Opens a run: checks the space, notes the start time and size for the speed report and starts the
// first queued download. When space is short, an alert is shown instead, and closing it leads back
// here.
void startDownload() {
    CriticalSectionLock lock(state().lock);
    const int64_t available =
        static_cast<int64_t>(platform::getAvailableStorageSpace(file::getStorageRoot(file::stPersistentStorage)));
    const uint32_t need = getTotalDownloadSize();
    // A result of zero or less doesn't block the downloads. Otherwise the need has to be strictly
    // smaller: exactly 50 MB free for 50 MB still brings up the alert.
    if (available <= 0 || need < available) {
        state().startTime = zev_time::getSecondsSince1970();
        state().bytesToDownload = need;
        state().lastProgress = 0;
        if (isDownloading()) {
            ZEV_LOG_ERROR("Fail to start download, it's already in process!\n");
        } else {
            startNextDownload();
        }
        return;
    }
    SimpleString<512> text;
    text.format(localization::getString("IDS_NO_STORAGE_SPACE_TEXT",
                                        "Storage space is not enough for download, need %.2f MB, while only %.2f MB "
                                        "is available!"),
                need / 1048576.0, available / 1048576.0);
    platform::showAlert(localization::getString("IDS_NO_STORAGE_SPACE_TITLE", "Storage space is not enough"), text,
                        &onStorageAlertClosed);
}

// Keeps one transfer running at a time. It returns true when one is running or was started, and
// false after it has closed the run because no queued download could be started.
bool startNextDownload() {
    CriticalSectionLock lock(state().lock);
    if (hasDownloadInState(dsDownloading)) return true;
    for (size_t i = 0; i < state().downloads.size(); ++i) {
        DownloadInfo& download = *state().downloads[i];
        if (download.state != dsQueued) continue;
        // The archive's announced size bounds what the transfer may bring.
        const int64_t limit = std::max<int64_t>(int64_t{download.expectedSize} - download.resumeOffset, 1);
        // The lock is held from here until the state is set, so a callback on another thread can't
        // look for the record before it is marked dsDownloading.
        if (network_stream::download(download.url, &onComplete, &onProgress, &onData, download.resumeOffset, limit)) {
            download.state = dsDownloading;
            return true;
        }
        ZEV_LOG_WARNING("Fail to start downaloding content from url '%s', platform error!\n", download.url.c_str());
        // A download that can't be started is marked failed and the loop tries the next one.
        download.state = dsFailed;
    }
    onDownloadComplete();
    return false;
}

// Closes the run: drops the records, logs the average speed and posts the result, 1 for success or
// 0 if a download is still marked failed.
void onDownloadComplete() {
    CriticalSectionLock lock(state().lock);
    // Has to be read before the next call, which erases the failed records.
    const bool failed = hasDownloadInState(dsFailed);
    cancelDownloadsLocked();
    if (state().clearTextureCache) {
        texture_cache::clear();
        state().clearTextureCache = false;
    }
    const int64_t duration = zev_time::getSecondsSince1970() - state().startTime;
    // 20971520 bytes in 10 seconds give 2.00. A duration of zero or less gives 0.0 instead of a
    // division by zero.
    const double speed = duration > 0 ? state().bytesToDownload / 1048576.0 / duration : 0.0;
    ZEV_LOG_INFO("Download complete with avg speed '%.2f'mb/s\n", speed);
    state().lastProgress = 0;
    event::fire(EVENT_CONTENT_DOWNLOADING_COMPLETE, reinterpret_cast<void*>(static_cast<intptr_t>(failed ? 0 : 1)));
}

// Works only while the failed record is still in the list, that is until onDownloadComplete ends
// the run. The error event is fired before that point and so leaves time for a retry.
bool retryDownload(const char* name) {
    CriticalSectionLock lock(state().lock);
    if (!name || !*name) {
        ZEV_LOG_ERROR("Couldn't retry download! Content name is invalid!\n");
        return false;
    }
    DownloadInfo* download = findDownloadByName(name);
    if (!download) {
        ZEV_LOG_ERROR("Couldn't retry download with name '%s', it's not found!\n", name);
        return false;
    }
    if (download->state != dsFailed) {
        ZEV_LOG_ERROR("Couldn't retry download with name '%s' because it has invalid state! (%d)\n", name,
                      download->state);
        return false;
    }
    download->state = dsQueued;
    // The offset is measured again, as the temporary file may have grown or been removed since the
    // last attempt. If 300 of 1000 bytes are usable, the next transfer asks for the remaining 700.
    download->resumeOffset = resumeOffsetOf(*download);
    // If another download is running, this returns true and the retried one waits for its turn.
    return startNextDownload();
}

}  // namespace content

#ifdef ZEV_TEST_HOOKS
namespace content::testing {

// The pointer outlives the lock taken here, so it holds only until the record is erased.
const DownloadInfo* getDownload(const char* name) {
    CriticalSectionLock lock(state().lock);
    return name ? findDownloadByName(name) : nullptr;
}

// Adds a record marked dsDownloading with no transfer behind it, so isDownloading() answers true
// and startNextDownload leaves the queue alone.
void addRunningDownload(const char* name) {
    CriticalSectionLock lock(state().lock);
    ContentInfo* content = getOrAddContent(name);
    if (!content) return;
    auto download = std::make_unique<DownloadInfo>();
    download->content = findShared(content);
    download->state = dsDownloading;
    state().downloads.push_back(std::move(download));
}

}  // namespace content::testing
#endif
