#include "fuzz/support/fuzz_storage.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace fuzz_support {

namespace {

const char* folderOf(file::StorageType storage) {
    switch (storage) {
        case file::stDocuments: return "docs";
        case file::stPersistentStorage: return "persistent";
        case file::stCache: return "cache";
        case file::stLocal: return "local";
        default: return "data";
    }
}

template <size_t N>
void setPath(char (&field)[N], const std::string& path) {
    std::snprintf(field, N, "%s", path.c_str());
}

}  // namespace

FuzzStorage::FuzzStorage() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zev_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    mRoot = pattern;
    EngineInitParams params;
    setDefaultInitParams(params);
    for (file::StorageType storage :
         {file::stData, file::stDocuments, file::stPersistentStorage, file::stCache, file::stLocal}) {
        std::error_code ignored;
        std::filesystem::create_directories(mRoot + "/" + folderOf(storage), ignored);
    }
    setPath(params.dataPath, mRoot + "/data");
    setPath(params.documentsPath, mRoot + "/docs");
    setPath(params.persistentStoragePath, mRoot + "/persistent");
    setPath(params.cachePath, mRoot + "/cache");
    setPath(params.localPath, mRoot + "/local");
    setPath(params.deviceId, "fuzz-device");
    app::storeInitParams(params);
    prerequisites::init();
    file::init();
}

FuzzStorage::~FuzzStorage() {
    if (mRoot.empty()) return;
    file::shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
}

std::string FuzzStorage::pathOf(file::StorageType storage, const std::string& path) const {
    return mRoot + "/" + folderOf(storage) + "/" + path;
}

bool FuzzStorage::write(file::StorageType storage, const std::string& path, const void* bytes, size_t size) const {
    const std::filesystem::path full = pathOf(storage, path);
    std::error_code ignored;
    std::filesystem::create_directories(full.parent_path(), ignored);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return bool(out.flush());
}

void FuzzStorage::remove(file::StorageType storage, const std::string& path) const {
    std::error_code ignored;
    std::filesystem::remove_all(pathOf(storage, path), ignored);
}

const FuzzStorage& storage() {
    static FuzzStorage instance;
    return instance;
}

}  // namespace fuzz_support
