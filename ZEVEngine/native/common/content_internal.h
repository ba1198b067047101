#pragma once

#include <memory>
#include <vector>

#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/task.h"

struct GSRequest;

// State shared by the content module's files; every access holds the module lock.
namespace content::internal {

struct State {
    CriticalSection* lock = nullptr;
    std::vector<std::shared_ptr<ContentInfo>> contents;
    std::vector<std::unique_ptr<DownloadInfo>> downloads;
    SimpleString<512> updateCheckUrl;
    GSRequest* checkRequest = nullptr;
    bool clearTextureCache = false;
    int64_t startTime = 0;
    uint32_t bytesToDownload = 0;
    int32_t lastProgress = 0;  // highest progress posted in this run
};

State& state();

std::shared_ptr<ContentInfo> findShared(const ContentInfo* content);
// Takes the entry out of the list; downloads that still hold it keep it alive.
void forget(const ContentInfo* content);
void updateMD5(ContentInfo& content);
// The temporary file's size when it is a usable prefix of the download (0 up to below the expected size),
// else the file is removed and the offset is 0.
int32_t resumeOffsetOf(const DownloadInfo& download);
// Applies a finished download to its archive; false leaves any good archive as it was.
bool applyDownloadData(DownloadInfo& download, int64_t count);
void cancelDownloadsLocked();

}  // namespace content::internal
