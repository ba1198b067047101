#pragma once

// Temporary storage roots with the file module started over them, and zip building helpers.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/file.h"
#include "tests/support/engine_rig.h"

namespace file_test {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string data;
};

using support::slurp;
using support::spit;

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

class FileTest : public support::EngineRig {
protected:
    explicit FileTest(const char* through = "file::init")
        : EngineRig({.through = through, .storage = true, .storageFolders = {"outside"}}) {}

    void SetUp() override {
        EngineRig::SetUp();
        root = storage->root();
    }

    void TearDown() override {
        EngineRig::TearDown();
        localization::testing::setCurrentLanguage(localization::numLanguages);
    }

    fs::path root;
};

}  // namespace file_test
