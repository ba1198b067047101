#include "core/file.h"

#include <cstdio>
#include <string>

#include "app/app.h"
#include "core/prerequisites.h"

namespace file {

namespace {

std::string fullPath(StorageType storage, const char* path) {
    if (storage == stNone) return path;
    return std::string(getStorageRoot(storage)) + "/" + path;
}

}  // namespace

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

char* readData(StorageType storage, const char* path, uint32_t* size) {
    if (!path || storage < stData || storage >= numStorageTypes) return nullptr;
    FILE* f = std::fopen(fullPath(storage, path).c_str(), "rb");
    if (!f) return nullptr;
    char* data = nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length >= 0 && length < UINT32_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
        data = static_cast<char*>(zev_malloc(static_cast<uint32_t>(length) + 1));
        if (data && std::fread(data, 1, length, f) != static_cast<size_t>(length)) {
            zev_free(data);
            data = nullptr;
        }
    }
    std::fclose(f);
    if (!data) return nullptr;
    data[length] = 0;
    if (size) *size = static_cast<uint32_t>(length);
    return data;
}

bool isExists(StorageType storage, const char* path) {
    if (!path || storage < stData || storage >= numStorageTypes) return false;
    FILE* f = std::fopen(fullPath(storage, path).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace file
