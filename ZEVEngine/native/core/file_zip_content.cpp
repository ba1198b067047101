/*
 * Works on the contents of whole archives: a digest of names and checksums, the merging of a patch
 * archive into a target, and a checksum test of the entries. A patch goes through in three steps:
 * checkPatch examines it completely without touching the target, the listed names are removed, and
 * copyPatchEntries stages the rest. A failure while copying reverts the target. The digest and the
 * patch need registered archives and hold the file lock throughout, while the checksum test also
 * takes an archive opened outside the registry.
 */
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/file_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

constexpr size_t kMaxIdentityEntries = 2048;
const char kDeleteListName[] = "delete.txt";

// Names point into the archive's directory, valid while it is open and unchanged.
struct NameCrc {
    const char* name;
    uint32_t crc;
};
using IdentityList = SimpleArray<NameCrc, kMaxIdentityEntries>;

// Fails for an entry whose deletion is pending, which is why some callers skip on false. On
// success stat.name can be used without a check.
bool statEntry(zip* archive, zip_uint64_t index, zip_stat_t& stat) {
    return zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_NAME) && stat.name;
}

// The patch's directory record at index, or a logged refusal of the patch.
bool statPatchEntry(zip* patch, zip_int64_t index, zip_stat_t& stat) {
    if (statEntry(patch, static_cast<zip_uint64_t>(index), stat)) return true;
    ZEV_LOG_ERROR("Couldn't apply zip patch, couldn't get zip info at index %d, error is %d!\n",
                  static_cast<int>(index), zip_error_code_zip(zip_get_error(patch)));
    return false;
}

// Reads the patch entry whole; a failure is logged by its cause.
file::internal::EntryRead readPatchEntry(zip* patch, zip_int64_t index, const zip_stat_t& stat, char** data,
                                         uint32_t* length) {
    using namespace file::internal;
    const EntryRead read = readArchiveEntry(patch, static_cast<uint64_t>(index), data, length);
    // The cause is logged here so that callers need to tell apart just erData, erEmpty and
    // failure. The archive's error is read right after the failed open, before another call can
    // replace it.
    switch (read) {
        case erOpenFailed:
            ZEV_LOG_ERROR("Couldn't apply zip patch, couldn't open zip file at index %d, error is %d!\n",
                          static_cast<int>(index), zip_error_code_zip(zip_get_error(patch)));
            break;
        case erNoMemory:
            ZEV_LOG_ERROR("Couldn't apply zip patch, fail to allocate buffer (%d) for file '%s'!\n",
                          static_cast<int>(stat.size), stat.name);
            break;
        case erFailed:
            ZEV_LOG_ERROR("Couldn't apply zip patch, read Error has occurred in file '%s'!\n", stat.name);
            break;
        default:
            break;
    }
    return read;
}

// 0 stands in for a missing checksum; it is also the CRC-32 of no bytes.
uint32_t crcOf(const zip_stat_t& stat) { return (stat.valid & ZIP_STAT_CRC) ? stat.crc : 0; }

// Lines of "delete.txt"; a CR before the LF and empty lines are not names.
std::vector<std::string> splitDeleteList(const char* data, uint32_t length) {
    std::vector<std::string> names;
    const char* end = data + length;
    // "a.txt\r\n\r\nb.txt" gives "a.txt" and "b.txt". line may end at end + 1, which is still a
    // valid one-past pointer because the block has a NUL after the data.
    for (const char* line = data; line <= end;) {
        const char* lineEnd = std::find(line, end, '\n');
        std::string name(line, lineEnd);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(std::move(name));
        line = lineEnd + 1;
    }
    return names;
}

// Refuses a hostile patch before the target changes: unreadable directory records, names that leave
// the root (entries and "delete.txt" lines alike) and entries declared too large. Fills the deletions.
bool checkPatch(zip* patch, std::vector<std::string>& deletions) {
    zip_int64_t count = zip_get_num_entries(patch, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!statPatchEntry(patch, i, stat)) return false;
        if (!file::isSafeRelativePath(stat.name)) {
            ZEV_LOG_ERROR("Couldn't apply zip patch, refused entry name '%s'!\n", stat.name);
            return false;
        }
        // The same limit that readArchiveEntry applies, tested early so that an oversized entry is
        // refused before the first deletion is staged.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > file::kMaxEntrySize) {
            ZEV_LOG_ERROR("Couldn't apply zip patch, entry '%s' declares %llu bytes!\n", stat.name,
                          static_cast<unsigned long long>(stat.size));
            return false;
        }
    }
    zip_int64_t listIndex = zip_name_locate(patch, kDeleteListName, ZIP_FL_NOCASE);
    // The list is optional; a patch without one, or with an empty one, deletes nothing.
    if (listIndex < 0) return true;
    zip_stat_t listStat;
    if (!statPatchEntry(patch, listIndex, listStat)) return false;
    char* data = nullptr;
    uint32_t length = 0;
    const auto read = readPatchEntry(patch, listIndex, listStat, &data, &length);
    if (read == file::internal::erEmpty) return true;
    if (read != file::internal::erData) return false;
    deletions = splitDeleteList(data, length);
    // The names are copies, so the block can go before they are checked.
    zev_free(data);
    // One refused name rejects the whole patch, not just its line.
    for (const std::string& name : deletions) {
        if (!file::isSafeRelativePath(name.c_str())) {
            ZEV_LOG_ERROR("Couldn't apply zip patch, refused name '%s' in '%s'!\n", name.c_str(), kDeleteListName);
            return false;
        }
    }
    return true;
}

// Copies every entry of the patch but the deletion list into the target.
bool copyPatchEntries(zip* target, zip* patch) {
    zip_int64_t count = zip_get_num_entries(patch, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!statPatchEntry(patch, i, stat)) return false;
        if (std::strcmp(stat.name, kDeleteListName) == 0) continue;
        char* data = nullptr;
        uint32_t length = 0;
        const auto read = readPatchEntry(patch, i, stat, &data, &length);
        if (read == file::internal::erEmpty) continue;  // the archive takes no empty entries
        if (read != file::internal::erData) return false;
        // Compared before the data is handed over, so on a mismatch the block still belongs to
        // this function and is freed here.
        if (getCRC32(data, static_cast<int32_t>(length)) != crcOf(stat)) {
            ZEV_LOG_ERROR("Couldn't apply zip patch, incorrect crc for file '%s'!\n", stat.name);
            zev_free(data);
            return false;
        }
        // The block now belongs to the target, and zipAddFile frees it on a refusal too, so it
        // must not be freed or read after this call.
        file::zipAddFile(target, stat.name, data, length, true);
    }
    return true;
}

}  // namespace

namespace file {

bool zipGetContentMD5(zip* archive, char (&out)[33]) {
    CriticalSectionLock lock(internal::fileLock());
    if (!internal::isRegistered(archive)) {
        ZEV_LOG_ERROR("Couldn't get md5 of zip's content, because zip does not exist!\n");
        return false;
    }
    // Room for 2048 pairs takes about 32 KiB with 8-byte pointers, so the list is placed on the
    // heap and not on the stack.
    auto pairs = std::make_unique<IdentityList>();
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!statEntry(archive, static_cast<zip_uint64_t>(i), stat)) continue;  // deleted, pending
        // Inserting in byte order of the names makes the digest independent of the order of
        // entries in the archive. Two archives with the same names and checksums give the same
        // result.
        NameCrc* where = std::upper_bound(pairs->begin(), pairs->end(), stat.name,
                                          [](const char* name, const NameCrc& pair) {
                                              return std::strcmp(name, pair.name) < 0;
                                          });
        pairs->insert(where, NameCrc{stat.name, crcOf(stat)});  // beyond the capacity: asserted, left out
    }
    if (pairs->empty()) {
        ZEV_LOG_ERROR("Couldn't get md5 of zip's content, have no files in zip archive!\n");
        return false;
    }
    std::string text;
    // Entries "b.txt" with CRC 7 and "a.txt" with CRC 12 give the text "a.txt_12 b.txt_7". The
    // separators and the decimal form are part of the hashed text, so changing them changes every
    // digest.
    for (const NameCrc& pair : *pairs) {
        if (!text.empty()) text += ' ';
        text += pair.name;
        text += '_';
        text += std::to_string(pair.crc);
    }
    getMD5String(text.data(), static_cast<int32_t>(text.size()), out);
    return true;
}

bool zipApplyContentPatch(zip* target, zip* patch) {
    CriticalSectionLock lock(internal::fileLock());
    if (!internal::isRegistered(target)) {
        ZEV_LOG_ERROR("Couldn't apply zip patch, because zip does not exist!\n");
        return false;
    }
    if (!internal::isRegistered(patch)) {
        ZEV_LOG_ERROR("Couldn't apply zip patch, because zip patch does not exist!\n");
        return false;
    }
    // Copying would otherwise edit the archive whose entries are being walked.
    if (target == patch) {
        ZEV_LOG_ERROR("Couldn't apply zip patch, the patch is the target archive itself!\n");
        return false;
    }
    std::vector<std::string> deletions;
    // Nothing is staged in the target yet, so this return needs no revert.
    if (!checkPatch(patch, deletions)) return false;
    // Deletions come before the copies, so a name that is both listed and contained in the patch
    // ends up present. A listed name the target lacks is logged by zipRemoveFile and does not stop
    // the patch.
    for (const std::string& name : deletions) zipRemoveFile(target, name.c_str());
    if (!copyPatchEntries(target, patch)) {
        // Drops all pending changes of the target, including those staged before this call.
        if (zip_unchange_all(target) != 0) ZEV_LOG_ERROR("Error has occurred while revert changes in zip arhive!\n");
        return false;
    }
    // The changes are still pending; the target's zipClose decides whether they are kept.
    return true;
}

// Goes on after a bad entry, so one run logs each entry that fails.
bool validateZip(zip* archive) {
    if (!archive) return false;
    bool valid = true;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!statEntry(archive, static_cast<zip_uint64_t>(i), stat)) continue;  // deleted, pending
        size_t nameLength = std::strlen(stat.name);
        // A name ending in "/" is a folder entry and has no bytes to check.
        if (nameLength == 0 || stat.name[nameLength - 1] == '/') continue;
        char* data = nullptr;
        uint32_t length = 0;
        auto read = internal::readArchiveEntry(archive, static_cast<zip_uint64_t>(i), &data, &length);
        if (read == internal::erFailed) {
            ZEV_LOG_WARNING("validateZip: file has no data! file: '%s'\n", stat.name);
            valid = false;
            continue;
        }
        // An empty entry returns no block; its checksum is 0, which matches a correct directory
        // record.
        uint32_t actual = read == internal::erData ? getCRC32(data, static_cast<int32_t>(length)) : 0;
        zev_free(data);
        if (actual != crcOf(stat)) {
            ZEV_LOG_WARNING("validateZip: incorrect crc for file: '%s', expected: %u, actual: %u\n", stat.name,
                            crcOf(stat), actual);
            valid = false;
        }
    }
    return valid;
}

bool validateZipFile(StorageType storage, const char* path) {
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return false;
    int error = 0;
    // Opened directly and not through zipOpen, so the archive stays out of the registry and data
    // lookups cannot find entries in it while it is being checked.
    zip* archive = zip_open(fullPath, ZIP_RDONLY, &error);
    if (!archive) {
        ZEV_LOG_ERROR("Couldn't open zip at path '%s'\n", fullPath.c_str());
        return false;
    }
    bool valid = validateZip(archive);
    // Closes without writing, as nothing was changed.
    zip_discard(archive);
    return valid;
}

}  // namespace file
