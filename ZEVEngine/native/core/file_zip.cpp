/*
 * Keeps the registry of open zip archives and finds, reads, adds and removes their entries through
 * libzip. zipOpen registers an archive or raises its open count, and zipClose lowers the count and
 * writes the file when it reaches zero. findArchiveEntry walks the registry from the newest
 * record, so an archive opened later overrides earlier ones; its result feeds the entry reads.
 * Edits are staged in the open archive and reach the disk with the final close. The registry is
 * used under the file lock, and streams over an archive are closed before it.
 */
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/file_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// One open archive, shared by everyone who opened the same path. fullPathFlag comes from the first
// open; a repeated zipOpen with another flag does not change it.
struct ArchiveRecord {
    zip* archive;
    std::string fullPath;  // the path it was opened with
    bool fullPathFlag;
    int32_t openCount;
};

// Oldest first; lookups walk it from the newest.
std::vector<ArchiveRecord> gArchives;

// The pointer leads into the vector, so it is void after the next push_back or erase.
ArchiveRecord* findRecord(zip* archive) {
    for (ArchiveRecord& record : gArchives) {
        if (record.archive == archive) return &record;
    }
    return nullptr;
}

ArchiveRecord* findRecordByPath(const char* fullPath) {
    for (ArchiveRecord& record : gArchives) {
        if (record.fullPath == fullPath) return &record;
    }
    return nullptr;
}

// message is the log format and must contain one %s for the path. A failed open is logged and
// startup goes on.
void openStartupArchive(const char* path, const char* message) {
    if (!file::zipOpen(file::stNone, path, true)) ZEV_LOG_ERROR(message, path);
}

}  // namespace

namespace file {

namespace internal {

void openDataArchives() {
    CriticalSectionLock lock(fileLock());
    gArchives.reserve(32);
    const EngineInitParams* params = app::getInitParams();
    // Without a main archive the patch archive is not opened either. The main one goes first, so
    // that entries of the patch win the lookups.
    if (!params->mainArchivePath[0]) return;
    openStartupArchive(params->mainArchivePath, "Error loading main ZIP archive at path '%s'\n!");
    if (params->patchArchivePath[0]) {
        openStartupArchive(params->patchArchivePath, "Error loading patch ZIP archive at path '%s'\n!");
    }
}

void closeAllArchives() {
    CriticalSectionLock lock(fileLock());
    // Closes whatever is registered regardless of its open count, and zip_close writes the changes
    // still pending.
    for (ArchiveRecord& record : gArchives) {
        closeStreamsOfArchive(record.archive);
        if (zip_close(record.archive) != 0) {
            ZEV_LOG_ERROR("Error has occurred while closing zip arhive!\n");
            // A failed zip_close leaves the archive allocated, so it has to be discarded to free
            // it.
            zip_discard(record.archive);
        }
    }
    gArchives.clear();
}

bool isRegistered(zip* archive) {
    CriticalSectionLock lock(fileLock());
    return archive && findRecord(archive);
}

bool statSizedEntry(zip* archive, uint64_t index, zip_stat_t& stat) {
    // libzip marks the fields it has filled in valid; size means nothing without its bit.
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return false;
    // At most 268435456 passes, so the callers' casts to 32 bits and the extra byte for the NUL
    // cannot overflow.
    if (stat.size <= kMaxEntrySize) return true;
    ZEV_LOG_ERROR("Refused zip entry '%s': declared size %llu is above %u\n",
                  (stat.valid & ZIP_STAT_NAME) ? stat.name : "", static_cast<unsigned long long>(stat.size),
                  kMaxEntrySize);
    return false;
}

// data and size are written for erData alone; with the other results the caller's initial values
// stand. The caller owns the returned block.
EntryRead readArchiveEntry(zip* archive, uint64_t index, char** data, uint32_t* size) {
    CriticalSectionLock lock(fileLock());
    zip_stat_t stat;
    if (!statSizedEntry(archive, index, stat)) return erFailed;
    if (stat.size == 0) return erEmpty;
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) return erOpenFailed;
    const uint32_t length = static_cast<uint32_t>(stat.size);
    auto* fileData = static_cast<char*>(zev_malloc(length + 1));
    if (!fileData) {
        zip_fclose(entry);
        return erNoMemory;
    }
    uint32_t done = 0;
    // zip_fread may deliver less than asked, so reading goes on until the declared size is
    // reached. An early end or an error leaves done short, and the partial block is dropped below.
    while (done < length) {
        zip_int64_t n = zip_fread(entry, fileData + done, length - done);
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    zip_fclose(entry);
    if (done != length) {
        zev_free(fileData);
        return erFailed;
    }
    fileData[length] = '\0';
    *data = fileData;
    *size = length;
    return erData;
}

}  // namespace internal

zip* zipOpen(StorageType storage, const char* path, bool fullPathFlag) {
    CriticalSectionLock lock(internal::fileLock());
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return nullptr;
    // Paths are compared as plain text, so two spellings of one file count as two archives. A
    // repeated open returns the shared handle and needs its own zipClose.
    if (ArchiveRecord* record = findRecordByPath(fullPath)) {
        ZEV_LOG_WARNING("Zip at path '%s' already opened!\n", fullPath.c_str());
        ++record->openCount;
        return record->archive;
    }
    int error = 0;
    // Without flags a missing file is an error and is not created.
    zip* archive = zip_open(fullPath, 0, &error);
    if (!archive) {
        ZEV_LOG_ERROR("Couldn't open zip at path '%s'\n", fullPath.c_str());
        return nullptr;
    }
    gArchives.push_back({archive, fullPath.c_str(), fullPathFlag, 1});
    return archive;
}

bool zipIsOpened(StorageType storage, const char* path) {
    CriticalSectionLock lock(internal::fileLock());
    PathText fullPath;
    return getFullPath(storage, path, fullPath) && findRecordByPath(fullPath);
}

bool findArchiveEntry(const char* dataPath, ArchiveEntry& out) {
    if (!dataPath) return false;
    CriticalSectionLock lock(internal::fileLock());
    if (gArchives.empty()) return false;
    PathText processed;
    if (!internal::processPath(dataPath, processed)) return false;
    PathText fullName;
    // -1 means not tried yet, 0 that no full path could be built, 1 that fullName is ready. On 0
    // the archives with full names are skipped and the rest are still searched.
    int hasFullName = -1;  // built when an archive named by full paths is met
    for (auto record = gArchives.rbegin(); record != gArchives.rend(); ++record) {
        if (record->fullPathFlag && hasFullName < 0) hasFullName = getFullPath(stData, dataPath, fullName) ? 1 : 0;
        if (record->fullPathFlag && hasFullName == 0) continue;
        // With the data root "assets", the path "ui//a.png" is looked up as "assets/ui/a.png" in
        // an archive with full names and as "ui/a.png" in the others.
        const char* name = record->fullPathFlag ? fullName : processed;
        zip_int64_t index = zip_name_locate(record->archive, name, ZIP_FL_NOCASE);
        if (index >= 0) {
            out.archive = record->archive;
            out.index = index;
            return true;
        }
    }
    return false;
}

bool zipAddFile(zip* archive, const char* name, void* data, uint32_t length, bool freeData) {
    CriticalSectionLock lock(internal::fileLock());
    // A handed-over block is freed on every refusal, as the archive would have freed it.
    auto refuse = [&] {
        if (freeData) zev_free(data);
        return false;
    };
    if (!archive || !name || !*name || !data || length == 0) {
        ZEV_LOG_ERROR("Couldn't move data to zip archive, param is invalid!\n");
        return refuse();
    }
    if (!findRecord(archive)) {
        ZEV_LOG_ERROR("Couldn't move data with name '%s' to zip archive, because zip archive does not open!\n", name);
        return refuse();
    }
    if (!isSafeRelativePath(name)) {
        ZEV_LOG_ERROR("Refused zip entry name '%s': it leaves its storage root\n", name);
        return refuse();
    }
    // zev_malloc blocks are malloc blocks, so the archive may free them itself.
    zip_source_t* source = zip_source_buffer(archive, data, length, freeData ? 1 : 0);
    if (!source) {
        ZEV_LOG_ERROR("Couldn't create data with name '%s' for move to zip archive!\n", name);
        return refuse();
    }
    // The search ignores case, so adding "UI/A.png" replaces the content of an existing "ui/a.png"
    // instead of creating a second entry. The source does not copy the bytes: with freeData false
    // they must stay valid until the archive is written.
    zip_int64_t index = zip_name_locate(archive, name, ZIP_FL_NOCASE);
    bool added = index < 0;
    bool ok = added ? zip_file_add(archive, name, source, 0) >= 0
                    : zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) == 0;
    if (!ok) {
        ZEV_LOG_ERROR("Error has occurred while moving data with name '%s' to zip archive! (action: '%s')\n", name,
                      added ? "add" : "replace");
        // Freeing the source also frees a handed-over block, so refuse() must not run here: it
        // would free the block a second time. On success the archive owns the source.
        zip_source_free(source);
        return false;
    }
    return true;
}

bool zipRemoveFile(zip* archive, const char* name) {
    CriticalSectionLock lock(internal::fileLock());
    if (!archive || !name || !*name) {
        ZEV_LOG_ERROR("Couldn't remove file from zip arhive, param is invalid!\n");
        return false;
    }
    if (!findRecord(archive)) {
        ZEV_LOG_ERROR("Couldn't remove file with name '%s' from zip archive, because zip archive does not open!\n",
                      name);
        return false;
    }
    if (!isSafeRelativePath(name)) {
        ZEV_LOG_ERROR("Refused zip entry name '%s': it leaves its storage root\n", name);
        return false;
    }
    zip_int64_t index = zip_name_locate(archive, name, ZIP_FL_NOCASE);
    if (index < 0) {
        ZEV_LOG_ERROR("Couldn't remove file with name '%s' from zip archive, because file does not exist!\n", name);
        return false;
    }
    // Marks the entry as deleted; the indexes of the other entries do not shift.
    int result = zip_delete(archive, static_cast<zip_uint64_t>(index));
    if (result != 0) {
        ZEV_LOG_ERROR("Error '%d' was occurred while remove file with name '%s' from zip archive!\n", result, name);
        return false;
    }
    return true;
}

bool zipClose(zip* archive, bool commit) {
    CriticalSectionLock lock(internal::fileLock());
    ArchiveRecord* record = archive ? findRecord(archive) : nullptr;
    if (!record) {
        ZEV_LOG_ERROR("Couldn't close zip archive, because it does not exist!\n");
        return false;
    }
    // Reverts everything pending in the archive, including edits staged by other holders of the
    // same handle.
    if (!commit && zip_unchange_all(archive) != 0) ZEV_LOG_ERROR("Error has occurred while revert changes in zip arhive!\n");
    // Other holders remain: the archive stays open and changes that were not reverted stay
    // pending.
    if (--record->openCount > 0) return true;
    // Must come before zip_close, which frees the archive the open entry handles read from.
    internal::closeStreamsOfArchive(archive);
    // Erased in place to keep the order of the rest, which decides the lookups. record must not be
    // used after this.
    gArchives.erase(gArchives.begin() + (record - gArchives.data()));
    if (zip_close(archive) != 0) {
        ZEV_LOG_ERROR("Error has occurred while closing zip arhive!\n");
        // The pending changes are lost here, but the archive is freed and its record is already
        // gone.
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace file
