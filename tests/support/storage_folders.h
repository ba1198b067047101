#pragma once

// The storage roots' folders under one temporary root (data, documents, persistent storage, cache, local), shared
// by the test rigs and the fuzz targets.

#include <cstdio>
#include <filesystem>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"

namespace support {

inline constexpr file::StorageType kStorageRoots[] = {file::stData, file::stDocuments, file::stPersistentStorage,
                                                      file::stCache, file::stLocal};

inline const char* folderOf(file::StorageType storage) {
    switch (storage) {
        case file::stDocuments: return "docs";
        case file::stPersistentStorage: return "persistent";
        case file::stCache: return "cache";
        case file::stLocal: return "local";
        default: return "data";
    }
}

// Writes a path into a start-up parameter's text field.
template <size_t N>
void setPath(char (&field)[N], const std::filesystem::path& path) {
    std::snprintf(field, N, "%s", path.c_str());
}

// Makes the roots' folders under root and points the parameters' storage folders at them; the other parameters
// are kept.
inline void pointStorageAt(EngineInitParams& params, const std::filesystem::path& root) {
    for (file::StorageType storage : kStorageRoots) std::filesystem::create_directories(root / folderOf(storage));
    setPath(params.dataPath, root / folderOf(file::stData));
    setPath(params.documentsPath, root / folderOf(file::stDocuments));
    setPath(params.persistentStoragePath, root / folderOf(file::stPersistentStorage));
    setPath(params.cachePath, root / folderOf(file::stCache));
    setPath(params.localPath, root / folderOf(file::stLocal));
}

}  // namespace support
