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
        for (const char* folder : {"data", "docs", "persistent", "cache", "local"}) {
            std::filesystem::create_directories(mRoot / folder);
        }
        for (const std::string& folder : extraFolders) std::filesystem::create_directories(mRoot / folder);
    }
    ~StorageRoots() { std::filesystem::remove_all(mRoot); }
    StorageRoots(const StorageRoots&) = delete;
    StorageRoots& operator=(const StorageRoots&) = delete;

    // Points the parameters' storage folders at the roots; the other parameters are kept.
    void applyTo(EngineInitParams& params) const {
        setPath(params.dataPath, mRoot / folderOf(file::stData));
        setPath(params.documentsPath, mRoot / folderOf(file::stDocuments));
        setPath(params.persistentStoragePath, mRoot / folderOf(file::stPersistentStorage));
        setPath(params.cachePath, mRoot / folderOf(file::stCache));
        setPath(params.localPath, mRoot / folderOf(file::stLocal));
    }

    // Writes a path into a start-up parameter's text field.
    template <size_t N>
    static void setPath(char (&field)[N], const std::filesystem::path& path) {
        std::snprintf(field, N, "%s", path.c_str());
    }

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
    static const char* folderOf(file::StorageType storage) {
        switch (storage) {
            case file::stDocuments: return "docs";
            case file::stPersistentStorage: return "persistent";
            case file::stCache: return "cache";
            case file::stLocal: return "local";
            default: return "data";
        }
    }
    std::filesystem::path mRoot;
};

}  // namespace support
