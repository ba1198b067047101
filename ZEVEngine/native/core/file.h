#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"

// The engine's only way to files: a storage root plus a relative path, whole-file reads (data archives
// first for stData), writes to the writable roots, directories, read streams and the data archives.

struct zip;

namespace file {

enum StorageType : int32_t {
    stData = 0,
    stDocuments = 1,
    stPersistentStorage = 2,
    stCache = 3,
    stNone = 4,  // the path is used exactly as given; for the engine's own callers
    stLocal = 5,
    stPublicDocuments = 6,
    numStorageTypes = 7,
};

// Paths are texts of at most 511 characters and a terminator.
constexpr int kPathCapacity = 512;
using PathText = SimpleString<kPathCapacity>;

// Most read streams open at once.
constexpr int kMaxStreams = 32;

// Largest archive entry that is read or streamed, and largest disk file read whole; a larger size is refused.
constexpr uint32_t kMaxEntrySize = 256u * 1024u * 1024u;

void init();
void shutdown();

// The current language's suffix, put in place of "_lng" in data paths ("" for none). The text must stay
// valid for the rest of the run (a constant); the localisation module sets it on every language change.
void setLanguageSuffix(const char* suffix);

// Only stDocuments, stPersistentStorage and stCache take writes, renames, removals and new directories.
bool isWritable(StorageType storage);

// The root folder of a storage; "" for stNone and unknown values.
const char* getStorageRoot(StorageType storage);
// Display name for logs; "Unknown" for numStorageTypes and above.
const char* getStorageTypeName(StorageType storage);

// True for a relative path that cannot leave the folder it is joined to: not absolute, no ".." part.
bool isSafeRelativePath(const char* path);
// True for a single file-name component: not empty, no "/" or "\\", not "." or "..".
bool isPlainFileName(const char* name);

// Root, "/" and the path with "_lng" replaced by the current language's suffix and "//" by "/".
// stNone takes the path exactly as given. False (output untouched) for an unknown storage, a null path,
// a path that would leave its root, a storage without root, or a result longer than 511 characters.
bool getFullPath(StorageType storage, const char* path, PathText& out);

// The whole file in a zev_malloc block with a NUL after the data (the caller frees it); size excludes
// the NUL. stData looks into the open archives first. Null when missing (size untouched).
char* readData(StorageType storage, const char* path, uint32_t* size);
bool writeData(StorageType storage, const char* path, const void* data, uint32_t length, bool binary, bool append);
bool rename(StorageType fromStorage, const char* fromPath, StorageType toStorage, const char* toPath);
// Replaces an existing target.
bool copy(StorageType fromStorage, const char* fromPath, StorageType toStorage, const char* toPath);
bool isExists(StorageType storage, const char* path);
bool remove(StorageType storage, const char* path);
int32_t getFileSize(StorageType storage, const char* path);

// One listing at a time, main thread only.
bool openDir(StorageType storage, const char* path);
const char* getNextNameInDir();
void closeDir();
bool isDirectory(StorageType storage, const char* path);
bool createDirectory(StorageType storage, const char* path);
bool createDirectotyAtPath(StorageType storage, const char* path);
void removeDirTree(StorageType storage, const char* path);

// Read streams over disk files or archive entries; main thread only. Ids start at 1, 0 is failure.
int32_t streamOpen(StorageType storage, const char* path, int32_t* size);
int32_t streamRead(int32_t id, void* buffer, int32_t length);
int32_t streamGetPosition(int32_t id, int32_t* size);
bool streamSetPosition(int32_t id, int32_t position);
bool streamClose(int32_t id);

// Data archives. An archive is registered from its first open to its last close; later ones win lookups.
struct ArchiveEntry {
    zip* archive = nullptr;
    int64_t index = -1;
};

// With fullPathFlag, entries are named by the full stData path (data root, "/", path); else by the path.
zip* zipOpen(StorageType storage, const char* path, bool fullPathFlag);
bool zipIsOpened(StorageType storage, const char* path);
bool findArchiveEntry(const char* dataPath, ArchiveEntry& out);
// Changes stay pending until the last close; with freeData the archive frees the zev_malloc data, even on refusal.
bool zipAddFile(zip* archive, const char* name, void* data, uint32_t length, bool freeData);
bool zipRemoveFile(zip* archive, const char* name);
// Without commit the pending changes are reverted; the last close writes what is pending.
bool zipClose(zip* archive, bool commit);
// MD5 over the sorted "name_crc" pairs of the entries, as 32 lower-case hex digits.
bool zipGetContentMD5(zip* archive, char (&out)[33]);
// Deletes the names listed in the patch's "delete.txt", then copies every other entry of the patch.
// A refused or failed patch leaves no pending change in the target.
bool zipApplyContentPatch(zip* target, zip* patch);
// Checks every entry's bytes against the CRC-32 of the archive's directory.
bool validateZip(zip* archive);
bool validateZipFile(StorageType storage, const char* path);

}  // namespace file
