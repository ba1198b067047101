#pragma once

// Temporary storage roots (data, documents, persistent storage, cache) with the file module started over
// them, for tests of the modules that read and cache documents.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "core/event.h"
#include "core/file.h"
#include "core/plist.h"
#include "support/assertion_capture.h"

namespace support {

// A property list in the XML form around the given root element text.
inline std::string xmlPlist(const std::string& root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + root + "\n</plist>\n";
}

// Points the start-up parameters' folders at fresh temporary folders named after the running test and
// starts the file module; the other start-up parameters are kept. Undone when it goes.
class StorageRoots {
public:
    StorageRoots() {
        mRoot = std::filesystem::temp_directory_path() /
                ("zev_storage_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mRoot);
        mSaved = *app::getInitParams();
        EngineInitParams params = mSaved;
        setRoot(params.dataPath, "data");
        setRoot(params.documentsPath, "docs");
        setRoot(params.persistentStoragePath, "persistent");
        setRoot(params.cachePath, "cache");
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

    std::filesystem::path pathOf(file::StorageType storage, const std::string& path) const {
        return mRoot / (storage == file::stCache ? "cache" : storage == file::stDocuments ? "docs" : "data") / path;
    }

    void writeFile(file::StorageType storage, const std::string& path, const std::string& bytes) const {
        std::filesystem::path full = pathOf(storage, path);
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    }

    std::string readFile(file::StorageType storage, const std::string& path) const {
        std::ifstream in(pathOf(storage, path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool fileExists(file::StorageType storage, const std::string& path) const {
        return std::filesystem::exists(pathOf(storage, path));
    }

private:
    void setRoot(char (&field)[256], const char* name) {
        std::filesystem::create_directories(mRoot / name);
        std::snprintf(field, sizeof(field), "%s", (mRoot / name).c_str());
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
