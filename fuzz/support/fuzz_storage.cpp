/*
 * Makes one temporary folder for the run, points the engine's start-up parameters into it and
 * starts the file module over it; the write and remove calls then work on plain files below it.
 * The root string doubles as the success mark: it stays empty when the folder could not be made,
 * and the destructor then does nothing.
 */
#include "fuzz/support/fuzz_storage.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/support/storage_folders.h"

namespace fuzz_support {

FuzzStorage::FuzzStorage() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zev_fuzz_XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it gets the string's own
    // buffer, which then becomes the root.
    if (!mkdtemp(pattern.data())) return;
    mRoot = pattern;
    EngineInitParams params;
    setDefaultInitParams(params);
    support::pointStorageAt(params, mRoot);
    support::setPath(params.deviceId, "fuzz-device");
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
    return mRoot + "/" + support::folderOf(storage) + "/" + path;
}

bool FuzzStorage::write(file::StorageType storage, const std::string& path, const void* bytes, size_t size) const {
    const std::filesystem::path full = pathOf(storage, path);
    // A failure here is not checked: the stream below then cannot open, and the flush reports
    // false.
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
