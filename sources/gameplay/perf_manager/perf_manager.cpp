/*
 * Rates the device at init, then runs a state machine that finds, downloads and opens the content
 * archives for that rating. Callers list names with wantZip, call queryContent, wait for dsReady
 * and call startDownload; engine events return through onEvent, whose handlers move gState and
 * post game events. The size query has its own list but shares gState and the completion event
 * with the content query, so gQueryKind tells the two answers apart.
 */
#include "sources/gameplay/perf_manager/perf_manager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/tools/performance_tester.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/game_events.h"

namespace {

using perf_manager::PackState;

constexpr size_t kMaxNeededZips = 512;
constexpr size_t kMaxOpenedZips = 1024;
// Counted without the terminator; the static name buffers below are one byte larger.
constexpr size_t kMaxZipName = 127;
// Indexed by Level, so the order must follow lLow, lMedium, lHigh. The same words go into archive
// names and are compared with the configured level.
const char* const kLevelNames[] = {"low", "med", "high"};
const char* const kFullDepthPathWords[] = {"luckyEtc_", "popup_", "popupBackground_", "editor_"};
// One table serves both init and shutdown, so the subscriptions and their removal stay paired.
const unsigned char kContentEvents[] = {EVENT_CONTENT_REQUEST_COMPLETE, EVENT_CONTENT_DOWNLOADING_COMPLETE,
                                        EVENT_CONTENT_DOWNLOADING_PROGRESS, EVENT_CONTENT_DOWNLOADING_ERROR,
                                        EVENT_GS_REQUEST_ERROR};

enum QueryKind { qkContent, qkSize };

// numLevels stands for "not rated"; code that indexes a name table with it must check the range
// first.
int32_t gMemLevel = perf_manager::numLevels;
int32_t gPerfLevel = perf_manager::numLevels;
PackState gState = perf_manager::dsShutDown;
QueryKind gQueryKind = qkContent;
std::vector<std::string> gNeededZips;
std::vector<std::string> gSizeQueryZips;
std::vector<std::string> gOpenedZips;
int32_t gPercent = 0;
int32_t gRetries = 0;
// Set by cancel while a query or download runs; the handler of the next answer turns it into
// dsAborted.
bool gStopRequested = false;
// Neither init nor shutdown resets it, so the finish event is tracked once per process, however
// many downloads follow.
bool gDownloadFinishTracked = false;

bool contains(const std::vector<std::string>& list, const char* name) {
    for (const std::string& entry : list)
        if (entry == name) return true;
    return false;
}

// Appends a name unless listed; false when the list is full.
bool addName(std::vector<std::string>& list, size_t capacity, const char* name) {
    // A listed name counts as success even when the list is full.
    if (contains(list, name)) return true;
    const bool canAdd = list.size() < capacity;
    ZEV_ASSERT(canAdd && "canAdd()");
    if (!canAdd) return false;
    list.emplace_back(name, strnlen(name, kMaxZipName));
    return true;
}

bool keepsFullDepth(const char* path) {
    for (const char* word : kFullDepthPathWords)
        if (path && std::strstr(path, word)) return false;
    return true;
}

// Turns conversion on when the device's memory level is at or below the configured one. With "med"
// configured (1), a low device (0) converts and a high one (2) does not; a missing or unknown word
// matches no level and changes nothing.
void applyTextureDepth() {
    const char* level = plist::Elem(config::get(ctConfig))
                            .getElemByPath("performance_test")
                            .getElemByPath("ios")
                            .getElemByPath("memory.levelFor16bit")
                            .getString("");
    for (int32_t i = 0; i < perf_manager::numLevels; ++i) {
        if (std::strcmp(level, kLevelNames[i]) != 0 || i < gMemLevel) continue;
        TextureLoader::setConversionEnabled(true);
        TextureLoader::setConversionFilter(&keepsFullDepth);
        return;
    }
}

// gOpenedZips guards against opening an archive twice; a name enters it only after content::open
// succeeds, so a failed one can be tried again.
bool openZip(const char* name) {
    if (contains(gOpenedZips, name)) return true;
    if (!content::open(name)) return false;
    addName(gOpenedZips, kMaxOpenedZips, name);
    return true;
}

std::vector<content::ContentName> contentNames(const std::vector<std::string>& list) {
    std::vector<content::ContentName> names;
    for (const std::string& name : list) names.emplace_back(name.c_str());
    return names;
}

// The screen may sleep again once no download runs, as the base's mode allows.
void updateDeviceBGMode() {
    if (gameAPI::StarBase* base = gameAPI::profile::getStarBase()) base->updateIdleTimer();
}

// Also gives the idle timer back to the base's mode, since startDownload switched it off.
void stopDownloads() {
    content::cancelDownloads();
    updateDeviceBGMode();
}

// The event takes a mutable pointer, hence the cast. A non-null starter points at a local of
// onDownloadComplete and is valid only during that call.
void postDownloaded(const uint8_t* starter) {
    event::fire(EVENT_CONTENT_PACK_DOWNLOADED, const_cast<uint8_t*>(starter));
}

// Runs after success, failure and abort alike. It empties gNeededZips, so the archives must be
// opened before this call.
void onDownloadFinished() {
    if (!gDownloadFinishTracked) {
        gDownloadFinishTracked = true;
        platform::trackAnalyticsEvent("start_game", "hlx_start", "static_content_download_finish", "");
    }
    gNeededZips.clear();
    updateDeviceBGMode();
}

void failDownload() {
    stopDownloads();
    gNeededZips.clear();
    gSizeQueryZips.clear();
    // Set before the event is posted, so a listener that asks getState sees the failure.
    gState = perf_manager::dsFailed;
    postDownloaded(nullptr);
}

void onRequestComplete(int32_t error) {
    if (gQueryKind == qkSize) {
        // Back to idle before the result is posted, which lets a listener begin a new query from
        // its handler.
        gState = perf_manager::dsIdle;
        gSizeQueryZips.clear();
        intptr_t size = 0;
        if (gStopRequested) {
            gStopRequested = false;
            gState = perf_manager::dsAborted;
        } else if (error == 0) {
            size = content::getTotalDownloadSize();
        }
        // The size travels as the pointer value itself, not as an address; an error or a stop
        // gives 0.
        event::fire(EVENT_CONTENT_SIZE_RESULT, reinterpret_cast<void*>(size));
        return;
    }
    // onEvent also lets events through while downloading; a content answer arriving then must not
    // disturb the download.
    if (gState != perf_manager::dsQuerying) return;
    if (gStopRequested) {
        gStopRequested = false;
        gState = perf_manager::dsAborted;
    } else {
        gState = error == 0 ? perf_manager::dsReady : perf_manager::dsQueryFailed;
    }
    event::fire(EVENT_CONTENT_INFO_RECEIVED, nullptr);
}

void onDownloadComplete(bool succeeded) {
    uint8_t starter = 0;
    if (gStopRequested) {
        gStopRequested = false;
        gState = perf_manager::dsAborted;
    } else if (!succeeded) {
        gState = perf_manager::dsFailed;
    } else {
        gState = perf_manager::dsDownloaded;
        for (const std::string& name : gNeededZips) {
            // openZip answers true for an archive already open, so without this check the starter
            // byte could be set for one that was not newly opened.
            if (contains(gOpenedZips, name.c_str())) continue;
            if (openZip(name.c_str()) && name == perf_manager::kStarterContent) starter = 1;
        }
    }
    onDownloadFinished();
    // A failed download carries no starter byte, as the failure after retries does.
    postDownloaded(gState == perf_manager::dsDownloaded ? &starter : nullptr);
}

void onDownloadError(const char* name) {
    if (gStopRequested) {
        gState = perf_manager::dsAborted;
        return;
    }
    // With the network up, an error without a name is ignored; with it down, the download fails at
    // once without using a retry.
    if (platform::getNetworkReachability() > 0) {
        if (!name) return;
        // The retries are shared by all archives of one download, not counted per archive: five
        // errors are retried, the sixth fails the whole download. A refused retry fails it too.
        if (gRetries < perf_manager::kMaxDownloadRetries) {
            ++gRetries;
            if (content::retryDownload(name)) return;
        }
    }
    failDownload();
}

}  // namespace

namespace perf_manager {

// The order matters: the test must run before its scores are read, and gMemLevel must be set
// before applyTextureDepth compares it. Events are subscribed last, once the state is ready for
// them.
void init() {
    gState = dsIdle;
    gPercent = 0;
    gStopRequested = false;
    gRetries = 0;
    performance_tester::init(TextureLoader::getPreferredExtension());
    performance_tester::test();
    const float memory = performance_tester::getMemoryScore();
    const float cpu = performance_tester::getCpuScore();
    // Both limits belong to medium: a memory score of 0.4 or 1.2 is medium, 0.39 is low and 1.21
    // is high.
    gMemLevel = memory < 0.4f ? lLow : (memory > 1.2f ? lHigh : lMedium);
    gPerfLevel = cpu < 0.8f ? lLow : (cpu > 1.5f ? lHigh : lMedium);
    applyTextureDepth();
    ZEV_LOG_INFO("Memory level is '%s'. Performance level is '%s'.\n", kLevelNames[gMemLevel],
                 kLevelNames[gPerfLevel]);
    for (unsigned char event : kContentEvents) event::subscribeHandler(event, &onEvent);
}

void shutdown() {
    for (unsigned char event : kContentEvents) event::unsubscribeHandler(event, &onEvent);
    gMemLevel = numLevels;
    gPerfLevel = numLevels;
    gState = dsShutDown;
    gNeededZips.clear();
    gSizeQueryZips.clear();
    gOpenedZips.clear();
}

int32_t getMemLevel() { return gMemLevel; }
int32_t getPerfLevel() { return gPerfLevel; }
int32_t getLevel() { return gMemLevel < gPerfLevel ? gMemLevel : gPerfLevel; }

const char* getLevelDisplayName(int32_t level) {
    static const char* const kDisplayNames[] = {"low", "medium", "high"};
    return level >= 0 && level < numLevels ? kDisplayNames[level] : "error";
}

// Uses the memory level alone, not the smaller of the two ratings. Level low, extension ".pvr" and
// name "units" give "ios_low_pvr_units"; before init the level part is empty. Longer texts are cut
// at 127 characters.
const char* getZipNameForCurrentConfiguration(const char* name) {
    static char text[kMaxZipName + 1];
    const char* level = gMemLevel >= 0 && gMemLevel < numLevels ? kLevelNames[gMemLevel] : "";
    const char* extension = TextureLoader::getPreferredExtension();
    if (!extension) extension = "";
    if (*extension == '.') ++extension;
    std::snprintf(text, sizeof(text), "%s_%s_%s_%s", kPlatformName, level, extension, name ? name : "");
    return text;
}

const char* getZipNameForCommonConfiguration(const char* name) {
    // A buffer of its own, so this result survives a call of getZipNameForCurrentConfiguration.
    static char text[kMaxZipName + 1];
    std::snprintf(text, sizeof(text), "%s_common_%s", kPlatformName, name ? name : "");
    return text;
}

// False does not prove presence: a null or empty name and a full list answer it too.
bool wantZip(const char* name) {
    if (!name || !*name) return false;
    if (content::hasContentFile(name)) {
        openZip(name);
        return false;
    }
    return addName(gNeededZips, kMaxNeededZips, name);
}

// Unlike wantZip, it opens nothing and leaves the download list alone, so asking for a size does
// not commit to a download.
bool wantZipSize(const char* name) {
    if (!name || !*name || content::hasContentFile(name)) return false;
    return addName(gSizeQueryZips, kMaxNeededZips, name);
}

bool hasZip(const char* name) { return name && content::hasContentFile(name); }

bool openZipIfNotOpen(const char* name) {
    if (!hasZip(name)) return false;
    openZip(name);
    return true;
}

void clearZipSizeQueue() { gSizeQueryZips.clear(); }
bool needDownload() { return !gNeededZips.empty(); }

bool queryContent() {
    // From dsReady, dsQueryFailed or dsAborted, cancel first returns the state to dsIdle, but it
    // also empties the lists, so names must be wanted again.
    if (gState != dsIdle && gState != dsQuerying && gState != dsDownloaded && gState != dsFailed) return false;
    gStopRequested = false;
    gQueryKind = qkContent;
    gState = dsQuerying;
    const std::vector<content::ContentName> names = contentNames(gNeededZips);
    content::requestContentInfo(names.data(), static_cast<uint32_t>(names.size()));
    return true;
}

bool queryContentSize() {
    if (gSizeQueryZips.empty()) {
        gState = dsIdle;
        // With nothing listed the result event still comes, with size 0, so a caller can wait for
        // it in either case.
        event::fire(EVENT_CONTENT_SIZE_RESULT, nullptr);
        return false;
    }
    gQueryKind = qkSize;
    gState = dsQuerying;
    const std::vector<content::ContentName> names = contentNames(gSizeQueryZips);
    content::requestContentInfo(names.data(), static_cast<uint32_t>(names.size()));
    return true;
}

bool startDownload() {
    if (gState != dsReady) return false;
    platform::trackAnalyticsEvent("start_game", "hlx_start", "static_content_download_start", "");
    // Set before the content system starts, because onEvent drops whatever arrives outside
    // dsQuerying and dsDownloading.
    gState = dsDownloading;
    gPercent = 0;
    gRetries = 0;
    content::startDownload();
    // Keeps the screen awake during the download; the stop and finish paths restore the base's
    // mode.
    platform::setIdleTimerEnabled(false);
    return true;
}

// A running query or download only gets the stop flag and reaches dsAborted when its answer
// arrives, so isBusy stays true until then. Any other state becomes dsIdle at once. The lists are
// emptied in both cases.
void cancel() {
    if (gState == dsDownloading) stopDownloads();
    if (gState == dsDownloading || gState == dsQuerying)
        gStopRequested = true;
    else
        gState = dsIdle;
    gNeededZips.clear();
    gSizeQueryZips.clear();
}

PackState getState() { return gState; }
int64_t getDownloadSize() { return gState == dsReady ? static_cast<int64_t>(content::getTotalDownloadSize()) : -1; }
int32_t getProgress() { return gState == dsDownloading ? gPercent : -1; }
bool isBusy() { return gState == dsQuerying || gState == dsDownloading; }

void onEvent(unsigned char event, void* data) {
    if (gState != dsQuerying && gState != dsDownloading) return;
    switch (event) {
        case EVENT_CONTENT_REQUEST_COMPLETE:
            // An event without data counts as an error.
            onRequestComplete(data ? *static_cast<const int32_t*>(data) : -1);
            break;
        case EVENT_CONTENT_DOWNLOADING_PROGRESS: {
            // Progress comes as a number in the pointer, in hundredths of a percent: 4250 becomes
            // 42.
            const int32_t percent = static_cast<int32_t>(reinterpret_cast<intptr_t>(data)) / 100;
            // Posts whole-percent changes only; 4250 followed by 4299 gives one event.
            if (percent == gPercent) break;
            gPercent = percent;
            event::fire(EVENT_CONTENT_PACK_PROGRESS, nullptr);
            break;
        }
        case EVENT_CONTENT_DOWNLOADING_COMPLETE:
            if (gState == dsDownloading) onDownloadComplete(reinterpret_cast<intptr_t>(data) == 1);
            break;
        case EVENT_CONTENT_DOWNLOADING_ERROR:
            if (gState == dsDownloading) onDownloadError(static_cast<const char*>(data));
            break;
        case EVENT_GS_REQUEST_ERROR:
            // A failed game-server request stops a download silently: the root's error dialog restarts the game,
            // and the archives still wanted are asked for again then.
            if (gState == dsDownloading) {
                stopDownloads();
                gState = dsIdle;
            }
            break;
        default:
            break;
    }
}

}  // namespace perf_manager
