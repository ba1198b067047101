/*
 * Keeps the game's plist configurations in memory, each with a root in use and at most one pending
 * root that waits to replace it. Bytes from the cache folder, the data folder or a server answer
 * are parsed into the pending root, and processDownloaded moves it into place, writes it to the
 * cache if it was downloaded, and fires EVENT_CONFIGS_UPDATED. Update checks send names and MD5s
 * to the server, and their answers return through onEvent. One lock guards the entries and the
 * request handle, while revision counters let readers notice a changed root without taking it.
 * init must run before configurations can be loaded or read.
 */
#include "ZEVEngine/native/common/config.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

using config::ConfigDescriptor;
using config::gNumConfigs;

#define ZEV_ENGINE_CONFIG(name) {name, "configs", true, true}
#define ZEV_LOGIC_CONFIG(name) {name, "configs/logic", false, true}

// A row's position is its ConfigType value, its bit in the masks and its index in gEntries and
// gRevisions, so rows can't be reordered on their own. The names also serve as file names and as
// keys in server answers, so their spelling has to stay as it is, "corporation_bonuces" included.
const ConfigDescriptor kDescriptors[gNumConfigs] = {
    ZEV_ENGINE_CONFIG("config"),
    ZEV_ENGINE_CONFIG("content"),
    ZEV_ENGINE_CONFIG("sounds"),
    ZEV_ENGINE_CONFIG("purchases"),
    ZEV_LOGIC_CONFIG("buildings"),
    ZEV_LOGIC_CONFIG("buildings_limited_time"),
    ZEV_LOGIC_CONFIG("buildings_mercenary"),
    ZEV_LOGIC_CONFIG("building_limits"),
    ZEV_LOGIC_CONFIG("mining"),
    ZEV_LOGIC_CONFIG("star_port"),
    ZEV_LOGIC_CONFIG("star_port_ship"),
    ZEV_LOGIC_CONFIG("towers"),
    ZEV_LOGIC_CONFIG("units"),
    ZEV_LOGIC_CONFIG("heroes"),
    ZEV_LOGIC_CONFIG("technologies"),
    ZEV_LOGIC_CONFIG("garbage"),
    ZEV_LOGIC_CONFIG("decorations"),
    ZEV_LOGIC_CONFIG("decoration_limit"),
    ZEV_LOGIC_CONFIG("resources"),
    ZEV_LOGIC_CONFIG("corporateHQ"),
    ZEV_LOGIC_CONFIG("shield"),
    ZEV_LOGIC_CONFIG("attack"),
    ZEV_LOGIC_CONFIG("revenge"),
    ZEV_LOGIC_CONFIG("advisor_premium"),
    ZEV_LOGIC_CONFIG("resource_pack_shop"),
    ZEV_LOGIC_CONFIG("corporation_bonuces"),
    ZEV_LOGIC_CONFIG("production_boosts"),
    ZEV_LOGIC_CONFIG("buildings_crystals"),
    ZEV_LOGIC_CONFIG("resource_crystals"),
    ZEV_LOGIC_CONFIG("command_center"),
    ZEV_LOGIC_CONFIG("tech_facility"),
    ZEV_LOGIC_CONFIG("achievements"),
    ZEV_LOGIC_CONFIG("quests"),
    ZEV_LOGIC_CONFIG("corporations"),
    ZEV_LOGIC_CONFIG("modules"),
    ZEV_LOGIC_CONFIG("swearing"),
    ZEV_LOGIC_CONFIG("backgrounds"),
    ZEV_LOGIC_CONFIG("ad"),
    ZEV_LOGIC_CONFIG("pvp_duel"),
    ZEV_LOGIC_CONFIG("missions"),
    ZEV_LOGIC_CONFIG("daily_rewards"),
    ZEV_LOGIC_CONFIG("mini_boosts"),
    ZEV_LOGIC_CONFIG("pvp_duel_tournament"),
    ZEV_LOGIC_CONFIG("offer_for_advisor"),
    ZEV_LOGIC_CONFIG("player_settings"),
    ZEV_LOGIC_CONFIG("ratings"),
    ZEV_LOGIC_CONFIG("corporation_war"),
    ZEV_LOGIC_CONFIG("supply_packs"),
};

#undef ZEV_ENGINE_CONFIG
#undef ZEV_LOGIC_CONFIG

// The entry owns both roots and releases them through releaseRoot. pendingMd5 has a meaning only
// while pending is set, and pendingSave marks a pending root that came from the server and is not
// in the cache folder yet.
struct ConfigEntry {
    const ConfigDescriptor* descriptor;
    plist::Element* current;
    plist::Element* pending;
    bool pendingSave;
    // An MD5 in hexadecimal takes 32 characters, plus the terminating zero.
    char currentMd5[33];
    char pendingMd5[33];
};

// The version the client reports: the waiting copy's when there is one, else the one in use.
const char* reportedMd5(const ConfigEntry& entry) { return entry.pending ? entry.pendingMd5 : entry.currentMd5; }

// Guards gEntries and gUpdateRequest. The same thread takes it again in nested calls, for example
// processDownloaded, takeDownloaded, then saveData, so it has to be a re-entrant lock.
CriticalSection* gLock = nullptr;
bool gInitialised = false;
// The update check in flight, or GS_HANDLE_INVALID when there is none; startCheck uses it to keep
// a second one from starting.
GSRequest* gUpdateRequest = GS_HANDLE_INVALID;
ConfigEntry gEntries[gNumConfigs];

// Bit i stands for configuration i: mask 10 (binary 1010) selects 1, "content", and 3,
// "purchases". The index has to stay below 64.
bool isSelected(uint64_t mask, uint32_t index) { return (mask >> index) & 1u; }

// Reports an index the module does not hold (any index before init).
bool checkIndex(int64_t index) {
    if (gInitialised && index >= 0 && index < gNumConfigs) return true;
    __zev_assert(__FILE__, __LINE__, "index < gNumConfigs");
    return false;
}

void releaseRoot(plist::Element*& root) {
    if (root) plist::releaseElement(root);
    root = nullptr;
}

file::PathText cachePath(const ConfigDescriptor& descriptor) {
    file::PathText path;
    // The cache folder is flat: "buildings" gives "buildings.plist" there, while dataPath gives
    // "configs/logic/buildings.plist".
    path.format("%s.plist", descriptor.name);
    return path;
}

file::PathText dataPath(const ConfigDescriptor& descriptor) {
    file::PathText name = cachePath(descriptor);
    if (!descriptor.folder[0]) return name;
    file::PathText path;
    path.format("%s/%s", descriptor.folder, name.c_str());
    return path;
}

// The file's bytes, or null for a missing or empty file.
char* readNonEmpty(file::StorageType storage, const char* path, uint32_t* size) {
    char* data = file::readData(storage, path, size);
    // An empty file counts as missing, so its buffer is freed here. A buffer that is returned
    // belongs to the caller, who frees it with zev_free.
    if (data && *size == 0) {
        zev_free(data);
        return nullptr;
    }
    return data;
}

// Every document is a dictionary but the corporation bonuses, a list.
plist::ElementType rootTypeOf(const ConfigEntry& entry) {
    // The index comes from the entry's address, so the reference must be to an element of gEntries
    // and not to a copy.
    return &entry - gEntries == ctCorporationBonuses ? plist::tArray : plist::tDict;
}

// Parses the bytes into a new pending root (none when they do not parse, or parse into another kind of root than
// the document has: the caller reports either as a damaged copy) and takes their MD5 as the pending version; the version in use keeps its own.
bool takePending(ConfigEntry& entry, const void* data, uint32_t size) {
    // The entry holds one pending root at most, so an earlier one that was never taken is released
    // before the new one is stored.
    releaseRoot(entry.pending);
    entry.pending = plist::loadFromMemory(data, size, nullptr);
    if (entry.pending && entry.pending->getType() != rootTypeOf(entry)) releaseRoot(entry.pending);
    if (entry.pending) getMD5String(data, static_cast<int32_t>(size), entry.pendingMd5);
    return entry.pending != nullptr;
}

// Fills the pending root from the cache folder first, since a downloaded version saved there
// replaces the shipped one, and turns to the data folder when the cached copy is missing, empty or
// damaged. The root in use is untouched until processDownloaded.
void loadEntry(ConfigEntry& entry) {
    const ConfigDescriptor& descriptor = *entry.descriptor;
    uint32_t size = 0;
    if (char* cached = readNonEmpty(file::stCache, cachePath(descriptor).c_str(), &size)) {
        bool parsed = takePending(entry, cached, size);
        zev_free(cached);
        // These bytes came from the cache, so taking the root later need not write them back.
        entry.pendingSave = false;
        if (parsed) return;
        // A damaged cached copy would otherwise hide the shipped one until the server sends a new version.
        ZEV_LOG_ERROR("Cached config '%s' is damaged, the data folder copy is used\n", descriptor.name);
    }
    char* data = readNonEmpty(file::stData, dataPath(descriptor).c_str(), &size);
    if (!data) {
        ZEV_LOG_WARNING("Fail to load config '%s' from cache!\n", descriptor.name);
        return;
    }
    if (!takePending(entry, data, size)) ZEV_LOG_ERROR("Fail to parse config '%s'\n", descriptor.name);
    // The shipped copy can be read from the data folder at each start, so it is not written to the
    // cache.
    entry.pendingSave = false;
    zev_free(data);
}

// Listeners get a pointer to this parameter, which is valid during the call only. The callers let
// go of the lock first.
void fireCheckResult(int32_t result) { event::fire(EVENT_CONFIG_UPDATE_CHECKED, &result); }

// The check result to post for the start request's answer; none when it carries no configurations.
std::optional<int32_t> onStartAnswer(const plist::Elem* updateConfigs) {
    if (!updateConfigs || !updateConfigs->isValid()) return std::nullopt;
    plist::Elem error = updateConfigs->getElem("error");
    if (error) {
        int32_t code = error.getElem("code").getInt(0);
        ZEV_LOG_ERROR("Config update from application start request was failed with error code '%d' and msg is '%s'\n",
                      code, error.getElem("message").getString(""));
        return code;
    }
    // This only makes the roots pending; they come into use when processDownloaded is called with
    // their bits.
    config::applyUpdateResponseInfo(*updateConfigs);
    return 0;
}

// The check result to post for a finished request; none when it is not the update check.
std::optional<int32_t> onCheckAnswer(const GSProtocol::Response& response) {
    if (response.request == GS_HANDLE_INVALID || response.request != gUpdateRequest) return std::nullopt;
    // Cleared for a failed answer as well, otherwise startCheck would refuse each later check.
    gUpdateRequest = GS_HANDLE_INVALID;
    plist::Elem info(response.info);
    if (info.getType() == plist::tDict) {
        config::applyUpdateResponseInfo(info);
    } else {
        ZEV_LOG_ERROR("Config update request was failed with error code '%d' and msg is '%s'\n", response.errorCode,
                      response.errorMessage ? response.errorMessage : "");
    }
    return response.errorCode;
}

// Bumped whenever an entry's current root changes.
std::atomic<uint32_t> gRevisions[gNumConfigs];

// Called with the lock held, after the root has changed. The release order pairs with the acquire
// in getRevision, so a thread that sees the new number also sees the writes made before it.
void bumpRevision(uint32_t index) { gRevisions[index].fetch_add(1, std::memory_order_release); }

void onConfigEvent(unsigned char event, void* data) { config::onEvent(event, data); }

// Moves every selected pending configuration into place; with the lock held.
void takeDownloaded(uint64_t mask, uint64_t& taken) {
    for (uint32_t i = 0; i < gNumConfigs; ++i) {
        ConfigEntry& entry = gEntries[i];
        // Entries without a pending root keep the one in use, and their bit stays clear in taken.
        if (!isSelected(mask, i) || !entry.pending) continue;
        if (entry.current) ZEV_LOG_INFO("Config with name '%s' has been updated\n", entry.descriptor->name);
        releaseRoot(entry.current);
        entry.current = entry.pending;
        entry.pending = nullptr;
        bumpRevision(i);
        std::memcpy(entry.currentMd5, entry.pendingMd5, sizeof(entry.currentMd5));
        // saveData writes the root in use, so it has to come after the move above. It also clears
        // pendingSave.
        if (entry.pendingSave) config::saveData(static_cast<int32_t>(i));
        // The 64-bit one is needed because the table has more than 32 rows. If only 1 and 3 had
        // something pending, taken ends as 2 + 8 = 10.
        taken |= uint64_t(1) << i;
    }
}

// Fills the list, or starts the update check; the check result to post when it is known at once. With the
// lock held.
std::optional<int32_t> startCheck(uint64_t mask, gs_protocol::KeyValues* list) {
    // Filling a caller's list sends nothing, so it is allowed while a check is in flight.
    if (!list && gUpdateRequest != GS_HANDLE_INVALID) {
        ZEV_LOG_WARNING("Fail to start update request, because it's already started!\n");
        return std::nullopt;
    }
    gs_protocol::KeyValues pairs;
    for (uint32_t i = 0; i < gNumConfigs; ++i) {
        const ConfigEntry& entry = gEntries[i];
        // Logic configurations are not reported, even when the mask selects them.
        if (!isSelected(mask, i) || !entry.descriptor->isEngineConfig) continue;
        gs_protocol::KeyValue* pair = pairs.add_items();
        pair->set_key(entry.descriptor->name);
        pair->set_value(reportedMd5(entry));
    }
    if (list) {
        list->CopyFrom(pairs);
        return std::nullopt;
    }
    // Nothing to ask the server about counts as a successful check: mask 16 selects only
    // "buildings", a logic configuration, so the result is 0 at once.
    if (pairs.items_size() == 0) return 0;
    gUpdateRequest =
        GSProtocol::makeRequest("proto_gs_api/configs/check_updates", pairs, GSProtocol::getDefaultQueue());
    if (gUpdateRequest == GS_HANDLE_INVALID) return -1;
    // The request is on its way; its result is posted from onEvent when EVENT_GS_REQUEST_FINISHED
    // brings the matching handle.
    return std::nullopt;
}

}  // namespace

namespace config {

void init() {
    if (gInitialised) return;
    gLock = createCriticalSection();
    for (uint32_t i = 0; i < gNumConfigs; ++i) gEntries[i] = ConfigEntry{&kDescriptors[i], nullptr, nullptr, false, {}, {}};
    // Has to be set before the two loading calls below, which return at once while it is false.
    gInitialised = true;
    event::subscribeHandler(EVENT_APP_ACTIVATE, &onConfigEvent);
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onConfigEvent);
    event::subscribeHandler(EVENT_CONFIGS_UPDATE_INFO, &onConfigEvent);
    loadFromCache(kAllConfigs);
    // Puts the loaded roots in use straight away, so get works once init returns. This also fires
    // EVENT_CONFIGS_UPDATED, which reaches just the listeners subscribed by then.
    processDownloaded(kAllConfigs);
}

void shutdown() {
    if (!gInitialised) return;
    {
        CriticalSectionLock lock(gLock);
        for (uint32_t i = 0; i < gNumConfigs; ++i) {
            releaseRoot(gEntries[i].current);
            // A downloaded root that was not taken yet is dropped here without being written to
            // the cache.
            releaseRoot(gEntries[i].pending);
            // The counters are not reset by init, so a reader that remembers a number from before
            // sees that its root is gone.
            bumpRevision(i);
        }
        gInitialised = false;
        gUpdateRequest = GS_HANDLE_INVALID;
    }
    // The handlers take the lock, so they are unsubscribed before it is destroyed.
    event::unsubscribeHandler(EVENT_CONFIGS_UPDATE_INFO, &onConfigEvent);
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onConfigEvent);
    event::unsubscribeHandler(EVENT_APP_ACTIVATE, &onConfigEvent);
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

// The root still belongs to the module, and the lock is released on return. A later
// processDownloaded, replaceConfig or shutdown can release it, so a caller that keeps the pointer
// should compare getRevision, or read through readCurrent.
plist::Element* get(ConfigType index) {
    CriticalSectionLock lock(gLock);
    return checkIndex(index) ? gEntries[index].current : nullptr;
}

uint32_t getRevision(ConfigType index) {
    return index >= 0 && index < static_cast<int32_t>(gNumConfigs) ? gRevisions[index].load(std::memory_order_acquire)
                                                                   : 0;
}

// Runs the reader with the lock held, so the root can't be replaced by another thread meanwhile,
// and returns the revision that belongs to that root. The reader gets null for a bad index, before
// init, or when nothing is loaded, and must not keep the pointer.
uint32_t readCurrent(ConfigType index, const std::function<void(plist::Element* root)>& reader) {
    if (index < 0 || index >= static_cast<int32_t>(gNumConfigs)) {
        reader(nullptr);
        return 0;
    }
    CriticalSectionLock lock(gLock);
    reader(gInitialised ? gEntries[index].current : nullptr);
    // Relaxed order is enough here, since the counters are bumped under the same lock.
    return gRevisions[index].load(std::memory_order_relaxed);
}

const ConfigDescriptor* getName(int32_t index) {
    CriticalSectionLock lock(gLock);
    return checkIndex(index) ? gEntries[index].descriptor : nullptr;
}

// Reads the constant table, so unlike getName it needs neither init nor the lock and gives null
// for a bad index without an assert.
const ConfigDescriptor* getDescriptor(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(gNumConfigs) ? &kDescriptors[index] : nullptr;
}

uint32_t getNumConfigs() { return gInitialised ? gNumConfigs : 0; }

// The match is exact and case-sensitive: "corporateHQ" gives 19, "corporatehq" gives -1.
int32_t getIndexByName(const char* name) {
    if (!name || !gInitialised) return -1;
    for (uint32_t i = 0; i < gNumConfigs; ++i)
        if (std::strcmp(kDescriptors[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

bool isEngineConfig(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(gNumConfigs)) {
        __zev_assert(__FILE__, __LINE__, "index < gNumConfigs");
        return false;
    }
    return kDescriptors[index].isEngineConfig;
}

// The pointer leads into the entry, so its text can change when the configuration does; copy it to
// keep a version. With a pending root this is the version waiting, not the one get returns.
const char* getMD5(int32_t index) {
    CriticalSectionLock lock(gLock);
    if (!gInitialised || index < 0 || index >= static_cast<int32_t>(gNumConfigs)) return nullptr;
    return reportedMd5(gEntries[index]);
}

void loadFromCache(uint64_t mask) {
    CriticalSectionLock lock(gLock);
    if (!gInitialised) return;
    for (uint32_t i = 0; i < gNumConfigs; ++i)
        if (isSelected(mask, i)) loadEntry(gEntries[i]);
}

void processDownloaded(uint64_t mask) {
    uint64_t taken = 0;
    {
        CriticalSectionLock lock(gLock);
        if (!gInitialised) return;
        takeDownloaded(mask, taken);
    }
    // Listeners read the configurations back: the lock is not held while they run.
    event::fire(EVENT_CONFIGS_UPDATED, &taken);
}


// With a list, only fills it with the names and MD5s and posts no result; without one, sends them
// to the server. The result is posted after the lock is released, as listeners may call back into
// the module.
void checkForUpdates(uint64_t mask, gs_protocol::KeyValues* list) {
    std::optional<int32_t> result;
    {
        CriticalSectionLock lock(gLock);
        if (!gInitialised) return;
        result = startCheck(mask, list);
    }
    if (result) fireCheckResult(*result);
}

void applyUpdateResponseInfo(plist::Elem info) {
    CriticalSectionLock lock(gLock);
    if (!gInitialised || !info) return;
    // Going by the known entries ignores names in the answer that the module does not have, and
    // leaves configurations the answer does not mention as they are.
    for (ConfigEntry& entry : gEntries) {
        plist::Elem child = info.getElem(entry.descriptor->name);
        if (!child) continue;
        uint32_t size = 0;
        const uint8_t* bytes = child.getData(&size);
        if (!bytes) size = 0;
        if (takePending(entry, bytes, size))
            entry.pendingSave = entry.descriptor->isCached;
        else
            ZEV_LOG_ERROR("Fail to parse downloaded config '%s'\n", entry.descriptor->name);
        ZEV_LOG_INFO("New config has been downloaded and ready for replace (name is '%s', size is %d)\n",
                     child.getName(), static_cast<int>(size));
    }
}

// Puts a root in use directly, without the pending step and without firing EVENT_CONFIGS_UPDATED;
// readers notice it by the revision. On success the module owns the root, while on false it stays
// with the caller. A null root leaves the configuration empty.
bool replaceConfig(int32_t index, plist::Element* root, const char* md5) {
    CriticalSectionLock lock(gLock);
    if (!checkIndex(index)) return false;
    ConfigEntry& entry = gEntries[index];
    releaseRoot(entry.current);
    // A pending root left here would replace the new one at the next processDownloaded.
    releaseRoot(entry.pending);
    entry.current = root;
    bumpRevision(static_cast<uint32_t>(index));
    safeStrncpy(entry.currentMd5, md5 ? md5 : "", sizeof(entry.currentMd5));
    entry.pendingSave = false;
    // Without a given MD5 the version is taken from the root's own serialised bytes; for a null
    // root it stays empty.
    if (!entry.currentMd5[0] && root) {
        uint32_t length = 0;
        if (uint8_t* saved = plist::saveToMemory(root, true, &length)) {
            getMD5String(saved, static_cast<int32_t>(length), entry.currentMd5);
            zev_free(saved);
        }
    }
    if (entry.descriptor->isCached) saveData(index);
    return true;
}

void saveData(int32_t index) {
    CriticalSectionLock lock(gLock);
    if (!checkIndex(index)) return;
    ConfigEntry& entry = gEntries[index];
    // Without a root in use nothing is written, and a file already in the cache stays.
    if (entry.current && savePlistToFile(cachePath(*entry.descriptor).c_str(), file::stCache, entry.current, true))
        ZEV_LOG_INFO("Config with name '%s' was successfully cached.\n", entry.descriptor->name);
    entry.pendingSave = false;
}

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_APP_ACTIVATE:
            // Returning to the app starts a check only once the initial loading is complete.
            if (app::isInitialLoadingComplete()) checkForUpdates(kAllConfigs, nullptr);
            break;
        case EVENT_GS_REQUEST_FINISHED: {
            std::optional<int32_t> result;
            {
                // startCheck stores the handle under this lock, so an answer arriving on another
                // thread is compared only after the handle is set.
                CriticalSectionLock lock(gLock);
                if (data) result = onCheckAnswer(*static_cast<const GSProtocol::Response*>(data));
            }
            if (result) fireCheckResult(*result);
            break;
        }
        case EVENT_CONFIGS_UPDATE_INFO: {
            std::optional<int32_t> result;
            {
                CriticalSectionLock lock(gLock);
                // The start request can carry the same update data as a check, so its answer is
                // applied here without a request of the module's own.
                result = onStartAnswer(static_cast<const plist::Elem*>(data));
            }
            if (result) fireCheckResult(*result);
            break;
        }
        default:
            break;
    }
}

}  // namespace config
