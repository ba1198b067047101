/*
 * Turns a storage type and a relative path into the full path that other parts of the module open,
 * and owns the file lock they share. getFullPath takes the root from the init params, sends the
 * path through processPath and joins the two, while stNone bypasses both steps. processPath
 * substitutes first and checks afterwards, and archive lookups use it too, for entry names without
 * a root. The lock has to be created before a path is built and destroyed after the last use.
 */
#include <atomic>
#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/file_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// Indexed by the StorageType value, so the order must follow the enum. The last text sits at index
// numStorageTypes (7) and doubles as the fallback of getStorageTypeName.
const char* const kStorageTypeNames[] = {
    "Data", "Documents", "PersistentStorage", "Cache", "None", "Local", "PublicDocuments", "Unknown",
};

bool isKnownStorage(file::StorageType storage) { return storage >= file::stData && storage < file::numStorageTypes; }

// Copies src into out replacing every "_lng" by suffix (when there is one) and every "//" by "/";
// false when the result would not fit.
bool substitute(const char* src, const char* suffix, file::PathText& out) {
    out.clear();
    for (const char* p = src; *p;) {
        const char* piece = p;
        uint32_t pieceLength = 1;
        // With the suffix "_de", "ui_lng.png" becomes "ui_de.png"; with an empty suffix the "_lng"
        // stays in the path. The inserted text is not scanned again.
        if (*suffix && std::strncmp(p, "_lng", 4) == 0) {
            piece = suffix;
            pieceLength = static_cast<uint32_t>(std::strlen(suffix));
            p += 4;
        } else {
            p += (p[0] == '/' && p[1] == '/') ? 2 : 1;
        }
        // Checked before the piece is appended, so a refusal leaves the part built so far in out.
        // processPath therefore passes a local text.
        if (out.length() + pieceLength > file::PathText::capacity()) return false;
        for (uint32_t i = 0; i < pieceLength; ++i) out.append(piece[i]);
    }
    return true;
}

}  // namespace

namespace file {

namespace {
// Not null at any time, since substitute reads its first character without a check; the setter
// turns null into "".
std::atomic<const char*> gLanguageSuffix{""};
}

void setLanguageSuffix(const char* suffix) { gLanguageSuffix.store(suffix ? suffix : ""); }

bool isWritable(StorageType storage) {
    return storage == stDocuments || storage == stPersistentStorage || storage == stCache;
}

const char* getStorageRoot(StorageType storage) {
    const EngineInitParams* params = app::getInitParams();
    switch (storage) {
        case stData: return params->dataPath;
        case stDocuments: return params->documentsPath;
        case stPersistentStorage: return params->persistentStoragePath;
        case stCache: return params->cachePath;
        case stLocal: return params->localPath;
        case stPublicDocuments: return params->publicDocumentsPath;
        default: return "";
    }
}

const char* getStorageTypeName(StorageType storage) {
    int storageInt = storage;
    constexpr int count = sizeof(kStorageTypeNames) / sizeof(kStorageTypeNames[0]);
    // The bound is the table size, so 7 yields "Unknown" quietly, while -1 or 8 asserts first and
    // then yields the same text.
    if (storageInt < 0 || storageInt >= count) {
        __zev_assert(__FILE__, __LINE__,
                     "storageInt >= 0 && storageInt < (sizeof(StorageTypeToString)/sizeof(StorageTypeToString[0]))");
        return kStorageTypeNames[numStorageTypes];
    }
    return kStorageTypeNames[storageInt];
}

bool isSafeRelativePath(const char* path) {
    if (!path || path[0] == '/') return false;
    for (const char* part = path; *part;) {
        const char* end = std::strchr(part, '/');
        size_t partLength = end ? static_cast<size_t>(end - part) : std::strlen(part);
        // Just a whole part of two dots is refused: "a/../b" fails, "a/..b" passes. An empty path
        // passes as well.
        if (partLength == 2 && part[0] == '.' && part[1] == '.') return false;
        if (!end) break;
        part = end + 1;
    }
    return true;
}

bool isPlainFileName(const char* name) {
    if (!name || !*name) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return !std::strchr(name, '/') && !std::strchr(name, '\\');
}

bool getFullPath(StorageType storage, const char* path, PathText& out) {
    if (!isKnownStorage(storage) || !path) return false;
    // zipOpen and findArchiveEntry call this with the lock already held, so the lock must allow
    // the same thread to enter again.
    CriticalSectionLock lock(internal::fileLock());
    if (storage == stNone) {
        if (std::strlen(path) > PathText::capacity()) {
            ZEV_LOG_ERROR("Refused path '%.64s...': longer than %d characters\n", path, kPathCapacity - 1);
            return false;
        }
        out = path;
        return true;
    }
    const char* root = getStorageRoot(storage);
    // An empty root would turn "a.txt" into "/a.txt", a path from the top of the file system.
    if (!*root) {
        ZEV_LOG_ERROR("Refused path '%s': storage '%s' has no root\n", path, getStorageTypeName(storage));
        return false;
    }
    PathText processed;
    if (!internal::processPath(path, processed)) return false;
    // The 1 is the joining slash: a root of 20 characters leaves 490 for the processed path, 511
    // in all.
    if (std::strlen(root) + 1 + processed.length() > PathText::capacity()) {
        ZEV_LOG_ERROR("Refused path '%s/%s': longer than %d characters\n", root, processed.c_str(), kPathCapacity - 1);
        return false;
    }
    out.format("%s/%s", root, processed.c_str());
    return true;
}

namespace internal {

namespace {
CriticalSection* gFileLock = nullptr;
}

void createFileLock() { gFileLock = createCriticalSection(); }

void destroyFileLock() {
    destroyCriticalSection(gFileLock);
    gFileLock = nullptr;
}

CriticalSection* fileLock() { return gFileLock; }

bool processPath(const char* path, PathText& out) {
    PathText processed;
    if (!substitute(path, gLanguageSuffix.load(), processed)) {
        ZEV_LOG_ERROR("Refused path '%.64s...': longer than %d characters\n", path, kPathCapacity - 1);
        return false;
    }
    // Tested on the substituted text because substitution can change the verdict's subject: the
    // suffix is covered too, and "//a" has become "/a", which is refused as absolute.
    if (!isSafeRelativePath(processed)) {
        ZEV_LOG_ERROR("Refused path '%s': it leaves its storage root\n", processed.c_str());
        return false;
    }
    out = processed;
    return true;
}

}  // namespace internal

}  // namespace file
