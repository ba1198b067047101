#pragma once

#include <cstdint>

// The engine's way to files: a storage root and a path relative to it.

namespace file {

enum StorageType {
    stData = 0,
    stDocuments = 1,
    stPersistentStorage = 2,
    stCache = 3,
    stNone = 4,
    stLocal = 5,
    stPublicDocuments = 6,
    numStorageTypes = 7,
};

// The storage's root folder; "" for stNone and unknown values.
const char* getStorageRoot(StorageType storage);

// The whole file in a zev_malloc block with one NUL byte after the data (the caller frees it);
// null when missing. The size excludes the NUL.
char* readData(StorageType storage, const char* path, uint32_t* size);

bool isExists(StorageType storage, const char* path);

}  // namespace file
