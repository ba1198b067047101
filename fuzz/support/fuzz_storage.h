#pragma once

// Storage roots of a fuzz target: fresh folders under the system's temporary folder for the data folder,
// Documents, persistent storage, cache and local storage, handed to the engine as its start-up parameters and
// removed with everything in them when the run ends. The file module is started over them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/file.h"

namespace fuzz_support {

class FuzzStorage {
public:
    FuzzStorage();
    ~FuzzStorage();
    FuzzStorage(const FuzzStorage&) = delete;
    FuzzStorage& operator=(const FuzzStorage&) = delete;

    bool ok() const { return !mRoot.empty(); }
    // Writes the file under the storage's root, making its folders; false when it cannot be written.
    bool write(file::StorageType storage, const std::string& path, const void* bytes, size_t size) const;
    // Removes the file or folder and everything in it.
    void remove(file::StorageType storage, const std::string& path) const;
    std::string pathOf(file::StorageType storage, const std::string& path) const;

private:
    std::string mRoot;
};

// The one storage of the run, made on first use.
const FuzzStorage& storage();

}  // namespace fuzz_support
