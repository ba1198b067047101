#pragma once

// Temporary storage roots (data, documents, persistent storage, cache, local) with the file module started over
// them, for tests of the modules that read and cache documents.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "tests/support/assertion_capture.h"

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

// What a test adds to its storage roots: more folders under the temporary root, start-up parameters of its own.
struct StorageRootsOptions {
    std::vector<std::string> extraFolders;          // made under the root too, e.g. a folder outside every root
    std::function<void(EngineInitParams&)> adjust;  // more start-up parameters, set before the file module starts
};

// Points the start-up parameters' folders (data, documents, persistent storage, cache, local) at fresh
// temporary folders named after the running test and starts the file module; the other start-up parameters
// are kept. Undone when it goes.
class StorageRoots {
public:
    explicit StorageRoots(const StorageRootsOptions& options = {}) {
        mRoot = std::filesystem::temp_directory_path() /
                ("zev_storage_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mRoot);
        mSaved = *app::getInitParams();
        EngineInitParams params = mSaved;
        setRoot(params.dataPath, file::stData);
        setRoot(params.documentsPath, file::stDocuments);
        setRoot(params.persistentStoragePath, file::stPersistentStorage);
        setRoot(params.cachePath, file::stCache);
        setRoot(params.localPath, file::stLocal);
        for (const std::string& folder : options.extraFolders) std::filesystem::create_directories(mRoot / folder);
        if (options.adjust) options.adjust(params);
        app::testing::setInitParams(params);
        file::init();
    }
    ~StorageRoots() {
        file::shutdown();
        app::testing::setInitParams(mSaved);
        std::filesystem::remove_all(mRoot);
    }
    StorageRoots(const StorageRoots&) = delete;
    StorageRoots& operator=(const StorageRoots&) = delete;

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
    void setRoot(char (&field)[256], file::StorageType storage) const {
        std::filesystem::create_directories(mRoot / folderOf(storage));
        setPath(field, mRoot / folderOf(storage));
    }

    std::filesystem::path mRoot;
    EngineInitParams mSaved;
};

// The event bus and property lists started, over temporary storage roots.
class EngineStorageTest : public AssertionTest {
protected:
    void SetUp() override {
        event::init();
        plist::init();
        mStorage = std::make_unique<StorageRoots>();
    }
    void TearDown() override {
        mStorage.reset();
        plist::shutdown();
        event::shutdown();
    }

    std::filesystem::path pathOf(file::StorageType storage, const std::string& path) const {
        return mStorage->pathOf(storage, path);
    }
    void writeFile(file::StorageType storage, const std::string& path, const std::string& bytes) const {
        mStorage->writeFile(storage, path, bytes);
    }
    std::string readFile(file::StorageType storage, const std::string& path) const {
        return mStorage->readFile(storage, path);
    }
    bool fileExists(file::StorageType storage, const std::string& path) const {
        return mStorage->fileExists(storage, path);
    }

private:
    std::unique_ptr<StorageRoots> mStorage;
};

}  // namespace support
