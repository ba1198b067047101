#include "ZEVEngine/ios/app/platform_hooks.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "ZEVEngine/ios/app/device_info.h"
#include "ZEVEngine/ios/app/preferred_language.h"
#include "ZEVEngine/ios/app/uuid.h"
#include "ZEVEngine/ios/services/AdCenter.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace host {

namespace {

const char* text(const char* value) { return value ? value : ""; }

void showAlertWithButtons(const char* title, const char* message, const char* firstButton, platform::AlertCallback,
                          const char* secondButton, platform::AlertCallback) {
    ZEV_LOG_INFO("Alert '%s': %s [%s%s%s]\n", text(title), text(message), text(firstButton),
                 secondButton ? "|" : "", text(secondButton));
}

void showAlert(const char* title, const char* message, platform::AlertCallback onClosed) {
    showAlertWithButtons(title, message, "OK", onClosed, nullptr, nullptr);
}

void createUUID(platform::UUIDText& uuid) { uuid = makeUUID().c_str(); }

// Where a phone would take its loading screen down; rewarded videos may be shown from now on.
void onInitialLoadingComplete() {
    ZEV_LOG_INFO("Initial loading complete\n");
    if (AdCenter* ads = AdCenter::get()) ads->start();
}

}  // namespace

uint64_t getPhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1024;
}

uint64_t getAvailableStorageSpace(const char* path) {
    struct statvfs info {};
    if (!path || statvfs(path, &info) != 0) {
        const long code = path ? errno : EINVAL;
        ZEV_LOG_ERROR("Error obtaining system memory info: domain = %s, error code = %ld\n", "POSIX", code);
        return static_cast<uint64_t>(-1);
    }
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

void installPlatformHooks() {
    platform::setShowAlertCallback(&showAlert);
    platform::setShowAlertWithButtonsCallback(&showAlertWithButtons);
    platform::setGetDeviceInfoCallback(&getDeviceInfo);
    platform::setGetPreferredLanguageCallback(&getPreferredLanguage);
    platform::setGetPhysicalMemoryCallback(&getPhysicalMemory);
    platform::setGetAvailableStorageSpaceCallback(&getAvailableStorageSpace);
    platform::setCreateUUIDCallback(&createUUID);
    platform::setOnInitialLoadingCompleteCallback(&onInitialLoadingComplete);
}

}  // namespace host
