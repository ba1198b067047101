#include "ZEVEngine/native/core/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"

namespace file_test {
namespace {

using namespace file;

std::string readText(StorageType storage, const char* path) {
    uint32_t size = 12345;
    char* data = readData(storage, path, &size);
    if (!data) return "<null>";
    EXPECT_EQ(data[size], '\0');
    std::string text(data, size);
    zev_free(data);
    return text;
}

TEST_F(FileTest, StorageRootsNamesAndWritability) {
    EXPECT_EQ(std::string(getStorageRoot(stData)), (root / "data").string());
    EXPECT_EQ(std::string(getStorageRoot(stCache)), (root / "cache").string());
    EXPECT_STREQ(getStorageRoot(stNone), "");
    EXPECT_STREQ(getStorageRoot(static_cast<StorageType>(9)), "");
    const char* names[] = {"Data", "Documents", "PersistentStorage", "Cache", "None", "Local", "PublicDocuments",
                           "Unknown"};
    for (int i = 0; i <= numStorageTypes; ++i) EXPECT_STREQ(getStorageTypeName(StorageType(i)), names[i]);
    prerequisites::testing::resetAssertionReported();
    std::string log = support::logOf([] { EXPECT_STREQ(getStorageTypeName(static_cast<StorageType>(8)), "Unknown"); });
    EXPECT_NE(log.find("storageInt >= 0"), std::string::npos);
    const Texts raised = asserts.take();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_TRUE(raised[0].starts_with("storageInt >= 0")) << raised[0];
    prerequisites::testing::resetAssertionReported();
    for (int i = 0; i < numStorageTypes; ++i) EXPECT_EQ(isWritable(StorageType(i)), i >= 1 && i <= 3) << i;
}

TEST_F(FileTest, FullPathReplacesLanguageMarkerAndDoubleSlashes) {
    PathText out;
    ASSERT_TRUE(getFullPath(stDocuments, "a//b/strings_lng.txt", out));
    EXPECT_EQ(std::string(out), (root / "docs/a/b/strings_lng.txt").string());

    localization::testing::setCurrentLanguage(localization::lRussian);
    ASSERT_TRUE(getFullPath(stDocuments, "a//b/strings_lng.txt", out));
    EXPECT_EQ(std::string(out), (root / "docs/a/b/strings_rus.txt").string());
    ASSERT_TRUE(getFullPath(stNone, "/x//y_lng", out));
    EXPECT_STREQ(out, "/x//y_lng");

    out = "untouched";
    EXPECT_FALSE(getFullPath(numStorageTypes, "a", out));
    EXPECT_FALSE(getFullPath(stData, nullptr, out));
    EXPECT_STREQ(out, "untouched");
    EXPECT_FALSE(getFullPath(stPublicDocuments, "a", out));  // no root given
    EXPECT_FALSE(getFullPath(stData, std::string(600, 'a').c_str(), out));
    EXPECT_STREQ(out, "untouched");
}

TEST_F(FileTest, LocalisedDataFileIsReadOnceALanguageIsSet) {
    spit(root / "data/strings/strings_lng.txt", "marker");
    spit(root / "data/strings/strings_rus.txt", "russian");
    EXPECT_EQ(readText(stData, "strings/strings_lng.txt"), "marker");
    localization::testing::setCurrentLanguage(localization::lRussian);
    EXPECT_EQ(readText(stData, "strings/strings_lng.txt"), "russian");
    EXPECT_EQ(readText(stData, "strings//strings_rus.txt"), "russian");
}

TEST_F(FileTest, PathsThatLeaveTheirRootAreRefusedWithALogLine) {
    spit(root / "outside/secret.txt", "secret");
    const char* hostile[] = {"../outside/secret.txt", "a/../../outside/secret.txt", "/etc/hostname", "..", "a/.."};
    for (const char* path : hostile) {
        for (StorageType storage : {stData, stDocuments, stCache}) {
            std::string log = support::logOf([&] {
                EXPECT_EQ(readText(storage, path), "<null>") << path;
                EXPECT_FALSE(isExists(storage, path)) << path;
                EXPECT_FALSE(writeData(storage, path, "x", 1, true, false)) << path;
            });
            EXPECT_NE(log.find("leaves its storage root"), std::string::npos) << path;
        }
    }
    EXPECT_EQ(slurp(root / "outside/secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(root / "a"));
    // Dots that are not a parent step are ordinary names; stNone is the engine's own exact path.
    EXPECT_TRUE(createDirectory(stDocuments, "a..b"));
    EXPECT_TRUE(writeData(stDocuments, "a..b/...", "x", 1, true, false));
    EXPECT_EQ(readText(stNone, (root / "outside/secret.txt").c_str()), "secret");
}

TEST(FileNameTest, PlainFileNameIsOneComponent) {
    for (const char* name : {"a", "a.zip", "a..b", "...", ".hidden"}) EXPECT_TRUE(isPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "a/b", "/a", "a\\b", "../a"}) EXPECT_FALSE(isPlainFileName(name)) << name;
    EXPECT_FALSE(isPlainFileName(nullptr));
}

TEST_F(FileTest, ReadWholeFileWithTrailingNul) {
    spit(root / "docs/f.bin", std::string("a\0b", 3));
    EXPECT_EQ(readText(stDocuments, "f.bin"), std::string("a\0b", 3));
    spit(root / "docs/empty.txt", "");
    EXPECT_EQ(readText(stDocuments, "empty.txt"), "");
    uint32_t size = 77;
    EXPECT_EQ(readData(stDocuments, "missing.txt", &size), nullptr);
    EXPECT_EQ(size, 77u);
}

// A file past the cap is refused by its size, before anything is read, as a missing file.
TEST_F(FileTest, AFileReadWholeHasTheArchiveEntrysCap) {
    spit(root / "docs/huge.lua", "");
    fs::resize_file(root / "docs/huge.lua", uint64_t(kMaxEntrySize) + 1);  // sparse: nothing is written
    uint32_t size = 77;
    const std::string log = support::logOf([&] { EXPECT_EQ(readData(stDocuments, "huge.lua", &size), nullptr); });
    EXPECT_NE(log.find("Refused file '"), std::string::npos) << log;
    EXPECT_NE(log.find("huge.lua': size 268435457 is above 268435456"), std::string::npos) << log;
    EXPECT_EQ(size, 77u);
}

// A whole write that fails part way leaves the stored file as it was, and nothing beside it.
TEST_F(FileTest, AFailedWriteKeepsTheStoredFile) {
    ASSERT_TRUE(writeData(stDocuments, "account.bin", "stored", 6, true, false));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 1024;
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(4096, 'x');
    const bool written = writeData(stDocuments, "account.bin", big.data(), uint32_t(big.size()), true, false);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(slurp(root / "docs/account.bin"), "stored");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "docs"), fs::directory_iterator()), 1);
    EXPECT_TRUE(writeData(stDocuments, "account.bin", big.data(), uint32_t(big.size()), true, false));
    EXPECT_EQ(slurp(root / "docs/account.bin"), big);
}

TEST_F(FileTest, WritesToReadOnlyRootsLeaveTheDiskAlone) {
    std::string noneTarget = (root / "outside/none.txt").string();
    struct Case {
        StorageType storage;
        const char* path;
        fs::path onDisk;
    } cases[] = {
        {stData, "w.txt", root / "data/w.txt"},
        {stLocal, "w.txt", root / "local/w.txt"},
        {stNone, noneTarget.c_str(), noneTarget},
        {stPublicDocuments, "w.txt", root / "w.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(writeData(c.storage, c.path, "x", 1, true, false));
        EXPECT_FALSE(createDirectory(c.storage, "dir"));
        EXPECT_FALSE(fs::exists(c.onDisk)) << c.onDisk;
    }
    spit(root / "data/keep.txt", "keep");
    EXPECT_FALSE(remove(stData, "keep.txt"));
    EXPECT_FALSE(rename(stData, "keep.txt", stDocuments, "moved.txt"));
    EXPECT_FALSE(rename(stDocuments, "x.txt", stData, "keep.txt"));
    removeDirTree(stData, "");
    EXPECT_EQ(slurp(root / "data/keep.txt"), "keep");
}

TEST_F(FileTest, WriteAppendAndEmpty) {
    EXPECT_TRUE(writeData(stCache, "w.txt", "abc", 3, false, false));
    EXPECT_TRUE(writeData(stCache, "w.txt", "de", 2, true, true));
    EXPECT_EQ(slurp(root / "cache/w.txt"), "abcde");
    EXPECT_TRUE(writeData(stCache, "w.txt", "", 0, true, false));
    EXPECT_TRUE(fs::exists(root / "cache/w.txt"));
    EXPECT_EQ(fs::file_size(root / "cache/w.txt"), 0u);
    std::string log = support::logOf([] { EXPECT_FALSE(writeData(stCache, "no/such/dir.txt", "x", 1, true, false)); });
    EXPECT_NE(log.find("Couldn't open file for write (wb): "), std::string::npos);
}

TEST_F(FileTest, RenameRemoveAndSizes) {
    spit(root / "docs/a.txt", "AAA");
    spit(root / "persistent/b.txt", "B");
    EXPECT_TRUE(rename(stDocuments, "a.txt", stDocuments, "a.txt"));
    EXPECT_EQ(slurp(root / "docs/a.txt"), "AAA");
    EXPECT_TRUE(rename(stDocuments, "a.txt", stPersistentStorage, "b.txt"));
    EXPECT_FALSE(fs::exists(root / "docs/a.txt"));
    EXPECT_EQ(slurp(root / "persistent/b.txt"), "AAA");
    EXPECT_FALSE(rename(stDocuments, "", stPersistentStorage, "b.txt"));
    std::string log = support::logOf([] { EXPECT_FALSE(rename(stDocuments, "gone.txt", stCache, "c.txt")); });
    EXPECT_NE(log.find("while renaming file from"), std::string::npos);

    EXPECT_EQ(getFileSize(stPersistentStorage, "b.txt"), 3);
    EXPECT_EQ(getFileSize(stPersistentStorage, "none.txt"), -1);
    EXPECT_TRUE(isExists(stPersistentStorage, "b.txt"));
    EXPECT_TRUE(remove(stPersistentStorage, "b.txt"));
    EXPECT_FALSE(isExists(stPersistentStorage, "b.txt"));
    log = support::logOf([] { EXPECT_FALSE(remove(stPersistentStorage, "b.txt")); });
    EXPECT_NE(log.find("errno: 2, 'No such file or directory'"), std::string::npos);
    EXPECT_FALSE(remove(stPersistentStorage, ""));
}

TEST_F(FileTest, DirectoriesListAndRemoveTrees) {
    EXPECT_TRUE(createDirectotyAtPath(stCache, "t/a/b/"));
    EXPECT_TRUE(createDirectotyAtPath(stCache, "t/a/b"));
    EXPECT_TRUE(createDirectotyAtPath(stCache, ""));
    EXPECT_TRUE(isDirectory(stCache, "t/a/b"));
    EXPECT_FALSE(isDirectory(stCache, "t/none"));
    spit(root / "cache/t/a/f.txt", "f");
    spit(root / "cache/t/a/b/g.txt", "g");
    spit(root / "outside/kept.txt", "kept");
    fs::create_directory_symlink(root / "outside", root / "cache/t/link");

    ASSERT_TRUE(openDir(stCache, "t/a"));
    std::vector<std::string> names;
    for (const char* name = getNextNameInDir(); name; name = getNextNameInDir()) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "b", "f.txt"}));

    ASSERT_TRUE(openDir(stCache, "t"));
    removeDirTree(stCache, "t");
    EXPECT_EQ(getNextNameInDir(), nullptr);  // the listing was ended
    EXPECT_FALSE(fs::exists(root / "cache/t"));
    EXPECT_EQ(slurp(root / "outside/kept.txt"), "kept");  // the link was removed, not followed
    EXPECT_FALSE(openDir(stCache, "t"));

    spit(root / "cache/plain", "x");
    std::string log = support::logOf([] { EXPECT_FALSE(createDirectotyAtPath(stCache, "plain/sub")); });
    EXPECT_NE(log.find("Couldn't create 'plain' dir for path 'plain/sub'"), std::string::npos);
}

TEST_F(FileTest, StreamsReadSeekAndLimit) {
    std::string content;
    for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
    spit(root / "docs/s.bin", content);
    int32_t size = 0;
    int32_t id = streamOpen(stDocuments, "s.bin", &size);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(size, 1000);
    char buffer[600];
    EXPECT_EQ(streamRead(id, buffer, 600), 600);
    EXPECT_EQ(streamRead(id, buffer, 600), 400);
    EXPECT_EQ(std::string(buffer, 400), content.substr(600));
    std::string log = support::logOf([&] { EXPECT_EQ(streamRead(id, buffer, 10), 0); });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(streamSetPosition(id, 5000));
    EXPECT_EQ(streamGetPosition(id, &size), 1000);
    EXPECT_TRUE(streamSetPosition(id, 26));
    EXPECT_EQ(streamRead(id, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_TRUE(streamClose(id));

    log = support::logOf([&] {
        EXPECT_EQ(streamRead(id, buffer, 1), -1);
        EXPECT_EQ(streamGetPosition(id, nullptr), -1);
        EXPECT_FALSE(streamSetPosition(id, 0));
        EXPECT_FALSE(streamClose(id));
        EXPECT_EQ(streamOpen(stDocuments, "missing.bin", nullptr), 0);
    });
    EXPECT_NE(log.find("Couldn't read stream next data, stream does not exists!"), std::string::npos);
    EXPECT_NE(log.find("Couldn't rewind stream, stream does not exists!"), std::string::npos);
    EXPECT_NE(log.find("Couldn't close stream, stream does not exists!"), std::string::npos);
    EXPECT_NE(log.find("Couldn't open stream at path 'missing.bin', file not found!"), std::string::npos);

    std::vector<int32_t> ids;
    for (int i = 0; i < kMaxStreams; ++i) ids.push_back(streamOpen(stDocuments, "s.bin", nullptr));
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids.back(), 33);
    log = support::logOf([] { EXPECT_EQ(streamOpen(stDocuments, "s.bin", nullptr), 0); });
    EXPECT_NE(log.find("limit reached (32)"), std::string::npos);
    int32_t bad = ids[3];
    log = support::logOf([&] { EXPECT_EQ(streamRead(bad, nullptr, 4), 0); });
    EXPECT_NE(log.find("output buffer is not valid"), std::string::npos);
    for (int32_t each : ids) EXPECT_TRUE(streamClose(each));
}

}  // namespace
}  // namespace file_test
