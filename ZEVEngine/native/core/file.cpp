/*
 * Turns a storage plus a path into disk operations: whole-file reads and writes, renames, copies,
 * removals, size and existence checks, and directory walks. Paths are resolved through
 * getFullPath, and calls that modify a storage first pass refuseReadOnly, so a read-only storage
 * is refused before the disk is touched. Reads, existence checks and sizes in stData look in the
 * archives first and fall back to the disk. The directory calls share one open handle, so one walk
 * runs at a time. init must come before archive reads, since it creates the lock they hold.
 */
#include "ZEVEngine/native/core/file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/file_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

// The module's single directory walk. No lock guards it here, and opening another directory ends
// the walk in progress.
DIR* gOpenDir = nullptr;

// True means refused, so callers return at once. A null path is logged as an empty string.
bool refuseReadOnly(file::StorageType storage, const char* operation, const char* path) {
    if (file::isWritable(storage)) return false;
    ZEV_LOG_ERROR("Couldn't %s '%s': storage '%s' is read-only\n", operation, path ? path : "",
                  file::getStorageTypeName(storage));
    return true;
}

bool isEmpty(const char* path) { return !path || !*path; }

// Suffix of the file a whole write fills before it replaces its target.
constexpr const char* kWritingSuffix = ".writing";

// Reads an open disk file whole into a block of length + 1 with a NUL after the data; a file above
// kMaxEntrySize is refused with a line naming it, as a missing file.
char* readWhole(FILE* f, const char* path, uint32_t* size) {
    if (std::fseek(f, 0, SEEK_END) != 0) return nullptr;
    long length = std::ftell(f);
    if (length < 0) return nullptr;
    // Compared while still a long, before the narrowing to uint32_t could cut a large length down
    // to a small one.
    if (static_cast<unsigned long>(length) > file::kMaxEntrySize) {
        ZEV_LOG_ERROR("Refused file '%s': size %ld is above %u\n", path, length, file::kMaxEntrySize);
        return nullptr;
    }
    std::rewind(f);
    auto* data = static_cast<char*>(zev_malloc(static_cast<uint32_t>(length) + 1));
    if (!data) return nullptr;
    // Zeroing the extra byte supplies the NUL. An empty file therefore gives a one-byte block and
    // size 0, not null, which keeps it distinct from a failed read.
    std::memset(data, 0, static_cast<size_t>(length) + 1);
    if (std::fread(data, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
        zev_free(data);
        return nullptr;
    }
    if (size) *size = static_cast<uint32_t>(length);
    return data;
}

}  // namespace

namespace file {

// The lock is created first and destroyed last in shutdown, so it exists for as long as the
// archives are open.
void init() {
    gOpenDir = nullptr;
    internal::createFileLock();
    internal::initStreams();
    internal::openDataArchives();
}

void shutdown() {
    closeDir();
    internal::shutdownStreams();
    internal::closeAllArchives();
    internal::destroyFileLock();
}

char* readData(StorageType storage, const char* path, uint32_t* size) {
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return nullptr;
    if (storage == stData) {
        // One hold of the lock spans the lookup and the read, so the entry's archive handle is
        // never used outside it. An entry that is absent or doesn't read as erData falls through
        // to the disk file.
        CriticalSectionLock lock(internal::fileLock());
        ArchiveEntry entry;
        char* data = nullptr;
        uint32_t length = 0;
        if (findArchiveEntry(path, entry) &&
            internal::readArchiveEntry(entry.archive, static_cast<uint64_t>(entry.index), &data, &length) ==
                internal::erData) {
            if (size) *size = length;
            return data;
        }
    }
    FILE* f = std::fopen(fullPath, "rb");
    if (!f) return nullptr;
    char* data = readWhole(f, fullPath, size);
    std::fclose(f);
    return data;
}

// A whole write goes to a file beside the target and replaces it only once complete, so a failed write
// leaves the stored file as it was; an append writes in place.
bool writeData(StorageType storage, const char* path, const void* data, uint32_t length, bool binary, bool append) {
    if (refuseReadOnly(storage, "write", path)) return false;
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return false;
    const std::string target = fullPath.c_str();
    const std::string written = append ? target : target + kWritingSuffix;
    // A binary append gives "ab"; a text write gives "w", as the second NUL ends the string early.
    char mode[3] = {append ? 'a' : 'w', binary ? 'b' : '\0', '\0'};
    FILE* f = std::fopen(written.c_str(), mode);
    if (!f) {
        ZEV_LOG_ERROR("Couldn't open file for write (%s): %s\n", mode, written.c_str());
        return false;
    }
    // Zero length is a valid write that leaves an empty file, while a null data with a nonzero
    // length counts as 0 bytes written and fails below.
    size_t count = length && data ? std::fwrite(data, 1, length, f) : 0;
    // stdio may hold bytes back until the close, so a full disk can show up only here; the result
    // counts as part of the write.
    bool closed = std::fclose(f) == 0;
    if (count != length || !closed) {
        ZEV_LOG_ERROR("Error has occurred while writing data with size %u to file: %s\n", length, target.c_str());
        // For an append, written is the target itself, and removing it would lose the content
        // stored before this call.
        if (!append) std::remove(written.c_str());
        return false;
    }
    if (!append && std::rename(written.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ZEV_LOG_ERROR("Couldn't replace file %s: errno %d, '%s'\n", target.c_str(), error, std::strerror(error));
        std::remove(written.c_str());
        return false;
    }
    return true;
}

bool rename(StorageType fromStorage, const char* fromPath, StorageType toStorage, const char* toPath) {
    if (refuseReadOnly(fromStorage, "rename", fromPath) || refuseReadOnly(toStorage, "rename onto", toPath)) {
        return false;
    }
    if (isEmpty(fromPath) || isEmpty(toPath)) return false;
    PathText from, to;
    if (!getFullPath(fromStorage, fromPath, from) || !getFullPath(toStorage, toPath, to)) return false;
    // Without this early exit, renaming a file onto itself would delete it in the next step.
    if (std::strcmp(from, to) == 0) return true;
    if (isExists(toStorage, toPath)) remove(toStorage, toPath);
    int result = std::rename(from, to);
    if (result != 0) {
        // Saved before logging, which may itself change errno.
        int error = errno;
        ZEV_LOG_ERROR("Error (%d) was occurred while renaming file from\n%s\nto\n%s\nerrno: %d, '%s'\n", result, from.c_str(),
                      to.c_str(), error, std::strerror(error));
        return false;
    }
    return true;
}

// Only the target must be writable, so copying out of a read-only storage is allowed. The source
// is the disk file at the resolved path; archives are not searched.
bool copy(StorageType fromStorage, const char* fromPath, StorageType toStorage, const char* toPath) {
    if (refuseReadOnly(toStorage, "copy onto", toPath)) return false;
    if (isEmpty(fromPath) || isEmpty(toPath)) return false;
    PathText from, to;
    if (!getFullPath(fromStorage, fromPath, from) || !getFullPath(toStorage, toPath, to)) return false;
    // copy_file reports an error when both paths are the same file, so this case is answered
    // beforehand.
    if (std::strcmp(from, to) == 0) return true;
    std::error_code error;
    std::filesystem::copy_file(from.c_str(), to.c_str(), std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        ZEV_LOG_ERROR("Error was occurred while copying file from\n%s\nto\n%s\n'%s'\n", from.c_str(), to.c_str(),
                      error.message().c_str());
        return false;
    }
    return true;
}

bool isExists(StorageType storage, const char* path) {
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return false;
    ArchiveEntry entry;
    if (storage == stData && findArchiveEntry(path, entry)) return true;
    FILE* f = std::fopen(fullPath, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool remove(StorageType storage, const char* path) {
    if (refuseReadOnly(storage, "remove", path) || isEmpty(path)) return false;
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return false;
    int result = std::remove(fullPath);
    if (result != 0) {
        int error = errno;
        ZEV_LOG_ERROR("Error (%d) was occurred while removing file at path\n%s\nerrno: %d, '%s'\n", result, fullPath.c_str(),
                      error, std::strerror(error));
        return false;
    }
    return true;
}

int32_t getFileSize(StorageType storage, const char* path) {
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return -1;
    if (storage == stData) {
        CriticalSectionLock lock(internal::fileLock());
        ArchiveEntry entry;
        zip_stat_t stat;
        // libzip marks in valid which fields it filled in. A size above 2147483647, say
        // 3000000000, doesn't fit the return type, so the disk is asked instead, and without a
        // usable file there the answer is -1.
        if (findArchiveEntry(path, entry) &&
            zip_stat_index(entry.archive, static_cast<uint64_t>(entry.index), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE) && stat.size <= INT32_MAX) {
            return static_cast<int32_t>(stat.size);
        }
    }
    struct stat info;
    if (::stat(fullPath, &info) != 0 || info.st_size > INT32_MAX) return -1;
    return static_cast<int32_t>(info.st_size);
}

bool openDir(StorageType storage, const char* path) {
    closeDir();
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return false;
    gOpenDir = ::opendir(fullPath);
    return gOpenDir != nullptr;
}

// The name belongs to the open directory and lasts until the next call or closeDir, so copy it to
// keep it. Entries come in no set order and include "." and "..".
const char* getNextNameInDir() {
    if (!gOpenDir) return nullptr;
    dirent* entry = ::readdir(gOpenDir);
    return entry ? entry->d_name : nullptr;
}

void closeDir() {
    if (gOpenDir) ::closedir(gOpenDir);
    gOpenDir = nullptr;
}

// stat follows links, so a link to a directory counts as one.
bool isDirectory(StorageType storage, const char* path) {
    PathText fullPath;
    struct stat info;
    return getFullPath(storage, path, fullPath) && ::stat(fullPath, &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates a single level: the parent must exist, and a directory already there is a failure.
bool createDirectory(StorageType storage, const char* path) {
    if (refuseReadOnly(storage, "create directory", path) || isEmpty(path)) return false;
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return false;
    int result = ::mkdir(fullPath, 0755);
    if (result != 0) {
        ZEV_LOG_ERROR("Error (%d) was occurred while creating directory at path\n%s\n", result, fullPath.c_str());
        return false;
    }
    return true;
}

bool createDirectotyAtPath(StorageType storage, const char* path) {
    if (isEmpty(path)) return true;
    std::string whole(path);
    if (whole.back() == '/') whole.pop_back();
    // Walks the prefixes from the top down: "a/b/c" checks "a", then "a/b", and at npos the whole
    // path. Starting at 1 keeps a leading slash from producing an empty prefix.
    for (size_t slash = whole.find('/', 1);; slash = whole.find('/', slash + 1)) {
        std::string prefix = whole.substr(0, slash);
        if (!isDirectory(storage, prefix.c_str()) && !createDirectory(storage, prefix.c_str())) {
            ZEV_LOG_ERROR("Couldn't create '%s' dir for path '%s'\n", prefix.c_str(), path);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

void removeDirTree(StorageType storage, const char* path) {
    if (refuseReadOnly(storage, "remove directory", path) || !openDir(storage, path)) return;
    PathText root;
    // The result needs no check, as openDir has just resolved the same path.
    getFullPath(storage, path, root);
    std::vector<std::string> subdirectories;
    for (const char* name = getNextNameInDir(); name; name = getNextNameInDir()) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        std::string child = std::string(path) + "/" + name;
        // A link to a directory is removed as a link: the tree never reaches outside the given folder.
        struct stat info;
        // lstat needs the full path, while child stays relative to the storage because remove and
        // the recursive call resolve it themselves.
        std::string childFull = std::string(root) + "/" + name;
        if (::lstat(childFull.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            subdirectories.push_back(child);
        } else {
            remove(storage, child.c_str());
        }
    }
    // Subdirectories are visited only after this walk has ended, since each recursive call reopens
    // the shared handle.
    closeDir();
    for (const std::string& child : subdirectories) removeDirTree(storage, child.c_str());
    // rmdir takes only an empty directory, so an entry that couldn't be removed above makes this
    // fail too, and the folder stays with what is left.
    int result = ::rmdir(root);
    if (result != 0) {
        int error = errno;
        ZEV_LOG_ERROR("Error (%d) was occurred while removing directory at path\n%s\nerrno: %d, '%s'\n", result, root.c_str(),
                      error, std::strerror(error));
    }
}

}  // namespace file
