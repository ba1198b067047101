/*
 * Keeps a running total of the bytes scripts wrote, one per root folder plus one for the standard
 * streams, and refuses writes that would pass the limit from the settings. charge and
 * chargeStandardStreams share chargeUsage, which alone raises a total; giveBack lowers it and
 * rearms the refusal log.
 */
#include "ZEVEngine/native/lua/luaZevWriteQuota.h"

#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

struct RootUsage {
    std::string root;
    uint64_t bytes = 0;
    bool refusalLogged = false;
};

// One entry per root folder the scripts wrote to (a handful).
std::vector<RootUsage>& usages() {
    static std::vector<RootUsage> list;
    return list;
}

// Storage types whose roots have the same text share one entry. The reference holds only until
// another root is added, as the vector may then move.
RootUsage& usageOf(file::StorageType storage) {
    const char* root = file::getStorageRoot(storage);
    for (RootUsage& usage : usages()) {
        if (usage.root == root) return usage;
    }
    usages().push_back({root, 0, false});
    return usages().back();
}

}  // namespace

namespace scriptWriteQuota {

namespace {

bool chargeUsage(RootUsage& usage, const char* path, const char* place, uint64_t bytes, uint64_t replacedBytes) {
    const auto quota = static_cast<uint64_t>(settings::getCount(settings::siScriptWriteLimit));
    // With 100 counted and 30 replaced, 70 are kept; a quota of 120 then admits up to 50 more.
    // Both subtractions are guarded, so neither wraps below zero.
    const uint64_t kept = usage.bytes - (replacedBytes < usage.bytes ? replacedBytes : usage.bytes);
    if (kept <= quota && bytes <= quota - kept) {
        usage.bytes = kept + bytes;
        return true;
    }
    if (!usage.refusalLogged) {
        usage.refusalLogged = true;
        ZEV_LOG_ERROR("Script write refused: %llu bytes to '%s' would take the scripts' files in %s past their quota "
                      "of %llu bytes (%llu taken)\n",
                      static_cast<unsigned long long>(bytes), path, place, static_cast<unsigned long long>(quota),
                      static_cast<unsigned long long>(usage.bytes));
    }
    return false;
}

}  // namespace

bool charge(file::StorageType storage, const char* path, uint64_t bytes, uint64_t replacedBytes) {
    return chargeUsage(usageOf(storage), path, file::getStorageTypeName(storage), bytes, replacedBytes);
}

bool chargeStandardStreams(const char* stream, uint64_t bytes) {
    // Kept outside usages(), so giveBack never reaches it.
    static RootUsage streams;
    return chargeUsage(streams, stream, "the standard streams", bytes, 0);
}

void giveBack(file::StorageType storage, uint64_t bytes) {
    RootUsage& usage = usageOf(storage);
    usage.bytes -= bytes < usage.bytes ? bytes : usage.bytes;
    if (bytes > 0) usage.refusalLogged = false;
}

uint64_t sizeOf(file::StorageType storage, const char* path) {
    if (!file::isExists(storage, path)) return 0;
    const int32_t size = file::getFileSize(storage, path);
    // A size that is zero or negative counts as nothing.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

}  // namespace scriptWriteQuota
