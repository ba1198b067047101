/*
 * Keeps a running byte total for each storage root and a count for each file under it, and refuses
 * a charge that would push the total past the configured quota. A charge or replacement passes the
 * quota check first and only then updates the file's entry, so a refusal leaves the counts as they
 * were. Giving back and moving use the same entries, which keeps a root's total equal to the sum
 * of its files. The tables are shared by all callers without a lock, so calls must not overlap.
 */
#include "ZEVEngine/native/lua/sandbox/luaZevWriteQuota.h"

#include <deque>
#include <map>
#include <string>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

struct RootUsage {
    std::string root;
    uint64_t bytes = 0;
    bool refusalLogged = false;
    std::map<std::string, uint64_t> files;  // what is counted for each file the scripts wrote, by relative path
};

// One entry per root folder the scripts wrote to (a handful); entries stay where they are as others are added.
std::deque<RootUsage>& usages() {
    // A deque's push_back leaves references to its elements valid; move() relies on this, holding
    // one entry while looking up a second that may be added.
    static std::deque<RootUsage> list;
    return list;
}

RootUsage& usageOf(file::StorageType storage) {
    const char* root = file::getStorageRoot(storage);
    // Matching is by root path, so two storage types with the same root share one total.
    for (RootUsage& usage : usages()) {
        if (usage.root == root) return usage;
    }
    usages().push_back({root, 0, false, {}});
    return usages().back();
}

// Counts `bytes` more in place of `replacedBytes` (of a file they replace) when the quota allows.
bool chargeUsage(RootUsage& usage, const char* path, const char* place, uint64_t bytes, uint64_t replacedBytes = 0) {
    const auto quota = static_cast<uint64_t>(settings::getCount(settings::siScriptWriteLimit));
    const uint64_t kept = usage.bytes - replacedBytes;
    // Testing kept first stops quota - kept from wrapping when the total already exceeds the
    // quota. With a quota of 100, 90 taken and 30 replaced, kept is 60 and up to 40 new bytes fit.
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

// Forgets a file, giving back what was counted for it; answers that.
uint64_t takeFile(RootUsage& usage, const char* path) {
    const auto found = usage.files.find(path);
    if (found == usage.files.end()) return 0;
    const uint64_t bytes = found->second;
    usage.files.erase(found);
    usage.bytes -= bytes;
    if (bytes > 0) usage.refusalLogged = false;
    return bytes;
}

}  // namespace

namespace scriptWriteQuota {

bool charge(file::StorageType storage, const char* path, uint64_t bytes) {
    RootUsage& usage = usageOf(storage);
    if (!chargeUsage(usage, path, file::getStorageTypeName(storage), bytes)) return false;
    usage.files[path] += bytes;
    return true;
}

bool replace(file::StorageType storage, const char* path, uint64_t bytes) {
    RootUsage& usage = usageOf(storage);
    const auto found = usage.files.find(path);
    const uint64_t replaced = found == usage.files.end() ? 0 : found->second;
    if (!chargeUsage(usage, path, file::getStorageTypeName(storage), bytes, replaced)) return false;
    usage.files[path] = bytes;
    return true;
}

bool chargeStandardStreams(const char* stream, uint64_t bytes) {
    static RootUsage streams;
    return chargeUsage(streams, stream, "the standard streams", bytes);
}

void giveBack(file::StorageType storage, const char* path) { takeFile(usageOf(storage), path); }

bool move(file::StorageType fromStorage, const char* fromPath, file::StorageType toStorage, const char* toPath) {
    RootUsage& from = usageOf(fromStorage);
    RootUsage& to = usageOf(toStorage);
    if (&from == &to && from.files.count(fromPath) == 0) {
        takeFile(to, toPath);
        return true;
    }
    if (&from == &to) {
        if (std::string(fromPath) == toPath) return true;
        const uint64_t bytes = from.files[fromPath];
        // Erased directly, not through takeFile(), because the bytes stay in this root's total:
        // moving 30 over a file of 20 takes a total of 100 to 80.
        from.files.erase(fromPath);
        takeFile(to, toPath);
        to.files[toPath] = bytes;
        return true;
    }
    const auto found = from.files.find(fromPath);
    const uint64_t bytes = found == from.files.end() ? 0 : found->second;
    const auto replaced = to.files.find(toPath);
    const uint64_t replacedBytes = replaced == to.files.end() ? 0 : replaced->second;
    // Charged before either map changes, so a refusal leaves both roots intact.
    if (!chargeUsage(to, toPath, file::getStorageTypeName(toStorage), bytes, replacedBytes)) return false;
    takeFile(from, fromPath);
    // The total already dropped the replaced bytes in chargeUsage(); takeFile() here would
    // subtract them twice.
    if (replaced != to.files.end()) to.files.erase(replaced);
    if (bytes > 0) to.files[toPath] = bytes;
    return true;
}

}  // namespace scriptWriteQuota
