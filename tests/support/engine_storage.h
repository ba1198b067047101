#pragma once

// Temporary storage roots (data, documents, persistent storage, cache, local) and file helpers of the tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/file.h"
#include "tests/support/storage_folders.h"

namespace support {

// The bytes of a file ("" when it can't be read).
inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a file, making its folders.
inline void spit(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A property list in the XML form around the given root element text.
inline std::string xmlPlist(const std::string& root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + root + "\n</plist>\n";
}

// Fresh temporary folders named after the running test for the start-up parameters' storage roots (data,
// documents, persistent storage, cache, local), removed when it goes; the engine rig hands them to the file
// module through the start-up parameters.
class StorageRoots {
public:
    // extraFolders: made under the root too, e.g. a folder outside every root.
    explicit StorageRoots(const std::vector<std::string>& extraFolders = {}) {
        mRoot = std::filesystem::temp_directory_path() /
                ("zev_storage_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mRoot);
        for (file::StorageType storage : kStorageRoots) std::filesystem::create_directories(mRoot / folderOf(storage));
        for (const std::string& folder : extraFolders) std::filesystem::create_directories(mRoot / folder);
    }
    ~StorageRoots() { std::filesystem::remove_all(mRoot); }
    StorageRoots(const StorageRoots&) = delete;
    StorageRoots& operator=(const StorageRoots&) = delete;

    // Points the parameters' storage folders at the roots; the other parameters are kept.
    void applyTo(EngineInitParams& params) const { pointStorageAt(params, mRoot); }

    const std::filesystem::path& root() const { return mRoot; }

    std::filesystem::path pathOf(file::StorageType storage, const std::string& path) const {
        return mRoot / folderOf(storage) / path;
    }

    void writeFile(file::StorageType storage, const std::string& path, const std::string& bytes) const {
        spit(pathOf(storage, path), bytes);
    }

    std::string readFile(file::StorageType storage, const std::string& path) const {
        return slurp(pathOf(storage, path));
    }

    bool fileExists(file::StorageType storage, const std::string& path) const {
        return std::filesystem::exists(pathOf(storage, path));
    }

private:
    std::filesystem::path mRoot;
};

}  // namespace support
