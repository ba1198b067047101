#pragma once

#include <cstdint>

// The device's rating (memory and performance levels from the engine's performance test), the 16-bit texture
// reduction it implies, and the content archives wanted for it: opened when present, else queried and
// downloaded with retries, each step posted as a game event (139 to 141, 143). Main thread only.
namespace perf_manager {

enum Level : int32_t { lLow = 0, lMedium = 1, lHigh = 2, numLevels = 3 };

enum PackState : int32_t {
    dsIdle = 0,
    dsQuerying = 1,
    dsReady = 2,
    dsQueryFailed = 3,
    dsDownloading = 4,
    dsDownloaded = 5,
    dsFailed = 6,
    dsAborted = 7,
    dsShutDown = 8,
};

constexpr int32_t kMaxDownloadRetries = 5;
constexpr const char* kStarterContent = "starter";
constexpr const char* kPlatformName = "ios";

void init();
void shutdown();

// numLevels before init and after shutdown.
int32_t getMemLevel();
int32_t getPerfLevel();
// The smaller of the two.
int32_t getLevel();
// "low", "medium", "high"; "error" for anything else.
const char* getLevelDisplayName(int32_t level);

// "<platform>_<memory level>_<texture extension>_<name>", e.g. ios_med_pvrtc_units, and "<platform>_common_<name>";
// each text is valid until the next call of the same function.
const char* getZipNameForCurrentConfiguration(const char* name);
const char* getZipNameForCommonConfiguration(const char* name);

// Opens the archive when present (answers false), else lists it for download (answers true).
bool wantZip(const char* name);
// False when present; else lists it for the size query.
bool wantZipSize(const char* name);
bool hasZip(const char* name);
// Opens a present archive once; false when absent.
bool openZipIfNotOpen(const char* name);
void clearZipSizeQueue();
bool needDownload();

bool queryContent();
bool queryContentSize();
bool startDownload();
void cancel();

PackState getState();
// Bytes still to download in dsReady, else -1.
int64_t getDownloadSize();
// The last percent in dsDownloading, else -1.
int32_t getProgress();
bool isBusy();

void onEvent(unsigned char event, void* data);

}  // namespace perf_manager
