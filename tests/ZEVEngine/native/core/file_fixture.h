#pragma once

// A temporary set of storage roots with the file module started over them, and zip building helpers.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "common/localization.h"
#include "core/file.h"

namespace file_test {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string data;
};

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Writes a fresh archive; stored entries keep their bytes readable in the file.
inline void makeZip(const fs::path& path, const std::vector<ZipEntry>& entries, bool stored = false) {
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, 0);
        ASSERT_GE(index, 0) << entry.name;
        if (stored) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Names and contents of an archive file, in index order.
inline std::vector<ZipEntry> readZip(const fs::path& path) {
    std::vector<ZipEntry> entries;
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string data(stat.size, '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (stat.size) zip_fread(f, data.data(), stat.size);
        zip_fclose(f);
        entries.push_back({stat.name, data});
    }
    zip_discard(archive);
    return entries;
}

// Overwrites the 32-bit field at `offset` after every record with the given signature.
inline void patchField(std::string& bytes, uint32_t signature, size_t offset, uint32_t value) {
    char sig[4];
    std::memcpy(sig, &signature, 4);
    for (size_t at = bytes.find(std::string(sig, 4)); at != std::string::npos;
         at = bytes.find(std::string(sig, 4), at + 4)) {
        std::memcpy(&bytes[at + offset], &value, 4);
    }
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("zev_file_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (const char* dir : {"data", "docs", "persistent", "cache", "local", "outside"}) {
            fs::create_directories(root / dir);
        }
        EngineInitParams params;
        setDefaultInitParams(params);
        setPath(params.dataPath, root / "data");
        setPath(params.documentsPath, root / "docs");
        setPath(params.persistentStoragePath, root / "persistent");
        setPath(params.cachePath, root / "cache");
        setPath(params.localPath, root / "local");
        app::testing::setInitParams(params);
        file::init();
    }

    void TearDown() override {
        file::shutdown();
        localization::testing::setCurrentLanguage(localization::numLanguages);
        EngineInitParams params;
        setDefaultInitParams(params);
        app::testing::setInitParams(params);
        fs::remove_all(root);
    }

    static void setPath(char (&field)[256], const fs::path& path) {
        std::snprintf(field, sizeof(field), "%s", path.c_str());
    }

    fs::path root;
};

}  // namespace file_test
