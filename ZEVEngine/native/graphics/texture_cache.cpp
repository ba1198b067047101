/*
 * Keeps texture data as files in one folder and, while automatic removal is on, a history of when
 * each was last used. Storing or loading a file updates the history in memory; it is written out
 * when the app is deactivated or shut down, and removeExpired deletes the files whose entries are
 * too old. Configuration and app events drive this through onEvent. Settings and history share one
 * lock, which init creates before anything reads them.
 */
#include "ZEVEngine/native/graphics/texture_cache.h"

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace texture_cache {
namespace {

constexpr int64_t kBytesPerMegabyte = 1048576;

struct Settings {
    bool enabled = false;
    int64_t minStorageSpace = 250 * kBytesPerMegabyte;
    bool autoRemoveEnabled = false;
    int32_t autoRemoveHours = 24;
    bool validateOnActivate = false;
};

// A thread that already holds this takes it again, three deep when clear calls loadHistory and
// that calls saveHistory, so it has to be a lock its owner may re-enter.
CriticalSection* gLock = nullptr;
Settings gSettings;
// Present only while automatic removal is on: cached path -> {"time": seconds since 1970 of the last use}.
plist::Element* gHistory = nullptr;
bool gDirty = false;

void dropHistory() {
    if (gHistory) plist::releaseElement(gHistory);
    gHistory = nullptr;
}

// Records the use of a cached file now.
void touch(const char* cachedPath) {
    ZEV_ASSERT(cachedPath && *cachedPath);
    if (!gHistory || !cachedPath || !*cachedPath) return;
    plist::Elem history(gHistory);
    plist::Elem entry = history.getElem(cachedPath);
    if (!entry) entry = history.addDict(cachedPath);
    entry.removeElem("time");
    entry.addInt("time", int32_t(zev_time::getSecondsSince1970()));
    gDirty = true;
}

// Does nothing for an unknown path, so a miss in load does not mark the history as changed.
void forget(const char* cachedPath) {
    if (!gHistory || !plist::Elem(gHistory).getElem(cachedPath)) return;
    plist::Elem(gHistory).removeElem(cachedPath);
    gDirty = true;
}

// A missing "enabled" or "min_storage_space_mb" falls back to false and 250, while the other
// settings keep their present value. The history is loaded or dropped only when automatic removal
// is switched, so an update that leaves it alone keeps the uses recorded in memory.
void readSettings() {
    const plist::Elem settings = plist::Elem(config::get(ctConfig)).getElem("texture_cache");
    bool autoRemove = false;
    {
        CriticalSectionLock lock(gLock);
        gSettings.enabled = settings.getElem("enabled").getBool(false);
        gSettings.minStorageSpace = int64_t(settings.getElem("min_storage_space_mb").getInt(250)) * kBytesPerMegabyte;
        autoRemove = settings.getElem("auto_remove_enabled").getBool(gSettings.autoRemoveEnabled);
        gSettings.autoRemoveHours = settings.getElem("auto_remove_hours").getInt(gSettings.autoRemoveHours);
        gSettings.validateOnActivate =
            settings.getElem("auto_remove_validate_on_activate").getBool(gSettings.validateOnActivate);
        if (autoRemove == gSettings.autoRemoveEnabled) return;
        gSettings.autoRemoveEnabled = autoRemove;
        if (!autoRemove) {
            dropHistory();
            return;
        }
    }
    // autoRemoveEnabled has to be true by now, as loadHistory loads nothing without it. Before
    // initial loading is complete, expiry is left to onEvent.
    loadHistory();
    if (app::isInitialLoadingComplete()) removeExpired();
}

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_INITIAL_LOADING_COMPLETE:
            if (!isEnabled()) clear();
            removeExpired();
            // Subscribed only now, so activations during initial loading expire nothing.
            event::subscribeHandler(EVENT_APP_ACTIVATE, &onEvent);
            break;
        case EVENT_APP_ACTIVATE: {
            bool validate = false;
            {
                CriticalSectionLock lock(gLock);
                validate = gSettings.validateOnActivate;
            }
            if (validate) removeExpired();
            break;
        }
        case EVENT_APP_DEACTIVATE:
        case EVENT_APP_SHUTDOWN:
            // At shutdown too: entries made since the last deactivation would otherwise never expire.
            saveHistory(false);
            break;
        case EVENT_CONFIGS_UPDATED:
            // data is null or points to a bit mask of the configurations that changed; null counts
            // as a change.
            if (!data || (*static_cast<const uint64_t*>(data) & (uint64_t(1) << ctConfig))) readSettings();
            break;
        default:
            break;
    }
}

bool ensureFolder() {
    if (file::isDirectory(kStorage, kVersionFolder) || file::createDirectotyAtPath(kStorage, kVersionFolder)) {
        return true;
    }
    ZEV_LOG_ERROR("Fail to create texture cache folder '%s'!\n", kVersionFolder);
    return false;
}

// Appends the path with "%" and "." escaped and "/" written as "."; false when the result would not fit.
bool appendEscaped(const char* path, file::PathText& out) {
    // A "." in the output stands only for a "/": "ui/a.b%" becomes "ui.a%2Eb%25".
    for (const char* p = path; *p; ++p) {
        // Room for the longest escape, three characters, is required before each character, so an
        // escape is never written in part.
        if (out.length() + 3 >= file::PathText::capacity()) return false;
        switch (*p) {
            case '/':
                out += '.';
                break;
            case '.':
                out += "%2E";
                break;
            case '%':
                out += "%25";
                break;
            default:
                out += *p;
                break;
        }
    }
    return true;
}

// Writes the parts one after another into the cached file; a failed write leaves no file.
bool storeParts(file::StorageType storage, const char* path, const void* first, uint32_t firstSize,
                const void* second, uint32_t secondSize) {
    // Asked before the lock is taken here, so that the query for free space does not run under it.
    if (!canStore()) return false;
    file::PathText cachedPath;
    CriticalSectionLock lock(gLock);
    if (!ensureFolder() || !getCachedPath(storage, path, cachedPath)) return false;
    bool written = file::writeData(kStorage, cachedPath, first, firstSize, true, false);
    if (written && second) written = file::writeData(kStorage, cachedPath, second, secondSize, true, true);
    if (!written) {
        file::remove(kStorage, cachedPath);
        return false;
    }
    touch(cachedPath);
    file::PathText fullPath;
    if (file::getFullPath(kStorage, cachedPath, fullPath)) platform::excludeFileFromBackup(fullPath);
    return true;
}

}  // namespace

void init() {
    if (!gLock) gLock = createCriticalSection();
    readSettings();
    event::subscribeHandler(EVENT_CONFIGS_UPDATED, &onEvent);
    event::subscribeHandler(EVENT_INITIAL_LOADING_COMPLETE, &onEvent);
    event::subscribeHandler(EVENT_APP_DEACTIVATE, &onEvent);
    event::subscribeHandler(EVENT_APP_SHUTDOWN, &onEvent);
    CriticalSectionLock lock(gLock);
    gDirty = false;
}

void shutdown() {
    event::unsubscribeHandler(EVENT_CONFIGS_UPDATED, &onEvent);
    event::unsubscribeHandler(EVENT_INITIAL_LOADING_COMPLETE, &onEvent);
    event::unsubscribeHandler(EVENT_APP_ACTIVATE, &onEvent);
    event::unsubscribeHandler(EVENT_APP_DEACTIVATE, &onEvent);
    event::unsubscribeHandler(EVENT_APP_SHUTDOWN, &onEvent);
    {
        CriticalSectionLock lock(gLock);
        saveHistory(false);
        dropHistory();
        // With the defaults back, a later init sees automatic removal go from off to on and loads
        // the history again; a leftover true would make readSettings return early without one.
        gSettings = Settings();
    }
    // The block above has to end first, because its lock guard must let go before the lock is
    // destroyed.
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

bool isEnabled() {
    CriticalSectionLock lock(gLock);
    return gSettings.enabled;
}

bool canStore() {
    int64_t minimum = 0;
    {
        CriticalSectionLock lock(gLock);
        if (!gSettings.enabled) return false;
        minimum = gSettings.minStorageSpace;
    }
    const auto space = static_cast<int64_t>(platform::getAvailableStorageSpace(file::getStorageRoot(kStorage)));
    return space < 0 || space >= minimum;
}

// For a storage named "data", "ui/a.png" gives "texcache/2.5.0/data.ui.a%2Epng"; no "/" of the
// image path is left, so the files need no subfolders. On false, out may hold part of a path.
bool getCachedPath(file::StorageType storage, const char* path, file::PathText& out) {
    if (!path || !*path) return false;
    out.clear();
    out += kVersionFolder;
    out += '/';
    out += file::getStorageTypeName(storage);
    out += '.';
    // Cut names are refused rather than shared.
    return appendEscaped(path, out);
}

bool store(file::StorageType storage, const char* path, const void* data, uint32_t size) {
    return storeParts(storage, path, data, size, nullptr, 0);
}

bool storeImage(file::StorageType storage, const char* path, const void* header, uint32_t headerSize,
                const void* pixels, uint32_t size) {
    return storeParts(storage, path, header, headerSize, pixels, size);
}

void* load(file::StorageType storage, const char* path, uint32_t* size) {
    file::PathText cachedPath;
    CriticalSectionLock lock(gLock);
    if (!gSettings.enabled || !getCachedPath(storage, path, cachedPath)) return nullptr;
    uint32_t length = 0;
    char* data = file::readData(kStorage, cachedPath, &length);
    if (!data) {
        // A file that cannot be read loses its entry, so the history does not keep paths that are
        // gone.
        forget(cachedPath);
        return nullptr;
    }
    touch(cachedPath);
    if (size) *size = length;
    return data;
}

// Looks at the disk only: it can be true while the cache is disabled and load returns null, and it
// does not count as a use.
bool exists(file::StorageType storage, const char* path) {
    file::PathText cachedPath;
    return getCachedPath(storage, path, cachedPath) && file::isExists(kStorage, cachedPath);
}

void remove(file::StorageType storage, const char* path) {
    file::PathText cachedPath;
    if (!getCachedPath(storage, path, cachedPath)) return;
    CriticalSectionLock lock(gLock);
    if (file::isExists(kStorage, cachedPath)) file::remove(kStorage, cachedPath);
    forget(cachedPath);
}

void clear() {
    CriticalSectionLock lock(gLock);
    // Removing the root takes the history file and any other version's folder with it, so
    // loadHistory then starts an empty history if automatic removal is on.
    if (file::isDirectory(kStorage, kRootFolder)) file::removeDirTree(kStorage, kRootFolder);
    ensureFolder();
    loadHistory();
}

void loadHistory() {
    CriticalSectionLock lock(gLock);
    dropHistory();
    if (!gSettings.autoRemoveEnabled) return;
    ensureFolder();
    gHistory = loadPlistFromFile(kHistoryFile, kStorage);
    // A file that holds anything but a dictionary is treated like a missing one and replaced by an
    // empty history.
    if (gHistory && gHistory->getType() != plist::tDict) dropHistory();
    if (!gHistory) {
        gHistory = plist::createElement(plist::tDict, nullptr, nullptr);
        saveHistory(true);
    }
    gDirty = false;
}

void saveHistory(bool force) {
    CriticalSectionLock lock(gLock);
    if (!gHistory || (!gDirty && !force)) return;
    const bool res = savePlistToFile(kHistoryFile, kStorage, gHistory, true);
    ZEV_ASSERT(res);
    gDirty = false;
}

// Does nothing while automatic removal is off, as there is no history then, or when the limit is 0
// hours or less.
void removeExpired() {
    CriticalSectionLock lock(gLock);
    if (!gHistory || gSettings.autoRemoveHours <= 0) return;
    const int64_t now = zev_time::getSecondsSince1970();
    plist::Elem history(gHistory);
    for (int32_t i = 0; i < history.getNumElems();) {
        const plist::Elem entry = history.getElemByIndex(i);
        // The age is cut to whole hours: with a limit of 24, 89,999 seconds count as 24 and stay,
        // while 90,000 count as 25 and go. An entry without a time counts as last used in 1970 and
        // goes too.
        const int64_t hours = (now - entry.getElem("time").getInt(0)) / 3600;
        if (hours <= gSettings.autoRemoveHours) {
            ++i;
            continue;
        }
        const char* cachedPath = entry.getName();
        ZEV_ASSERT(cachedPath && *cachedPath);
        if (cachedPath && *cachedPath) file::remove(kStorage, cachedPath);
        // i is not advanced, as the next entry moves into this place. The entry goes after its
        // file because cachedPath is the entry's own name.
        history.removeElemAt(i);
        gDirty = true;
    }
}

}  // namespace texture_cache
