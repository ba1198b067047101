/*
 * Tests zip archives opened through the file layer: how their entries shadow files on disk, how
 * edits wait for a committing close, and how content patches, checksums and streams behave. A
 * typical test builds an archive with makeZip, opens it with zipOpen, acts on it, closes it with
 * true to commit or false to revert, then compares what readZip finds on disk. An open archive
 * answers stData reads until its last close, so the order of opens and closes decides which text a
 * read returns. Damaged archives are made by editing the bytes of a finished file before it is
 * opened.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"

namespace file_test {
namespace {

using namespace file;

// Signature that starts each central directory record in the zip format; the field offsets below
// count from its first byte.
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr size_t kCentralUncompressedSize = 24;
// The compression method and, after it, the modification time.
constexpr size_t kCentralMethod = 10;
// A method number that the reader cannot unpack: the archive itself still opens, but opening the
// entry fails, which the patch test expects as error 16.
constexpr uint32_t kUnknownMethod = 0x50;

// Turns a failed read into the text "<null>", so a missing file and an empty one compare
// differently. The string is built from the reported size and not from a terminator, and the block
// goes back through zev_free once it is copied.
std::string readText(StorageType storage, const char* path) {
    uint32_t size = 0;
    char* data = readData(storage, path, &size);
    if (!data) return "<null>";
    std::string text(data, size);
    zev_free(data);
    return text;
}

// Joins the entries in the order given, for example "a.txt=A;b.txt=B;", so one string comparison
// checks names, contents, count and order together.
std::string names(const std::vector<ZipEntry>& entries) {
    std::string out;
    for (const ZipEntry& e : entries) out += e.name + "=" + e.data + ";";
    return out;
}

class ZipTest : public FileTest {
protected:
    // Builds persistent/<name> and opens it as a content archive.
    zip* content(const char* name, const std::vector<ZipEntry>& entries, bool stored = false) {
        // The file must be complete on disk before zipOpen reads it. The result can be null, so
        // callers assert on it before use.
        makeZip(root / "persistent" / name, entries, stored);
        return zipOpen(stPersistentStorage, name, false);
    }
};

// Two opens give one shared pointer and need two closes; a third close fails and logs.
TEST_F(ZipTest, OpenTwiceSharesTheArchiveUntilTheLastClose) {
    zip* first = content("c.zip", {{"a.txt", "A"}});
    ASSERT_NE(first, nullptr);
    std::string log = support::logOf([&] { EXPECT_EQ(zipOpen(stPersistentStorage, "c.zip", false), first); });
    EXPECT_NE(log.find("already opened!"), std::string::npos);
    // Passing true as the last argument of zipAddFile hands this block over, so the test must not
    // free it.
    char* data = static_cast<char*>(zev_malloc(1));
    data[0] = 'B';
    EXPECT_TRUE(zipAddFile(first, "b.txt", data, 1, true));
    EXPECT_TRUE(zipClose(first, false));  // reverts although still open
    EXPECT_TRUE(zipIsOpened(stPersistentStorage, "c.zip"));
    EXPECT_FALSE(isExists(stData, "b.txt"));
    // The earlier close with false has already dropped b.txt, so this commit has nothing left to
    // write and the archive on disk keeps just a.txt.
    EXPECT_TRUE(zipClose(first, true));
    EXPECT_FALSE(zipIsOpened(stPersistentStorage, "c.zip"));
    EXPECT_EQ(names(readZip(root / "persistent/c.zip")), "a.txt=A;");
    log = support::logOf([&] { EXPECT_FALSE(zipClose(first, true)); });
    EXPECT_NE(log.find("Couldn't close zip archive, because it does not exist!"), std::string::npos);
}

// A read from stData tries the archive opened last, then the older one, then the disk. For
// shared.txt that gives "new", then "old" once newer is closed, then "disk" once both are closed.
TEST_F(ZipTest, LookupOrderCaseAndLanguage) {
    spit(root / "data/shared.txt", "disk");
    spit(root / "data/empty.txt", "disk empty");
    zip* older = content("old.zip", {{"shared.txt", "old"}, {"only_old.txt", "o"}, {"empty.txt", ""}});
    zip* newer = content("new.zip", {{"Shared.TXT", "new"}, {"strings_rus.txt", "privet"}});
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(readText(stData, "shared.txt"), "new");
    EXPECT_EQ(readText(stData, "SHARED.txt"), "new");
    EXPECT_EQ(readText(stData, "only_old.txt"), "o");
    EXPECT_EQ(readText(stData, "empty.txt"), "disk empty");  // an empty entry falls through to the disk
    EXPECT_EQ(readText(stData, "strings_lng.txt"), "<null>");
    // The "_lng" part of a requested name stands for the current language: with Russian set,
    // strings_lng.txt finds the entry strings_rus.txt. Before this call the same request found
    // nothing.
    localization::testing::setCurrentLanguage(localization::lRussian);
    EXPECT_EQ(readText(stData, "strings_lng.txt"), "privet");
    EXPECT_TRUE(isExists(stData, "only_old.txt"));
    EXPECT_EQ(getFileSize(stData, "strings_rus.txt"), 6);
    EXPECT_EQ(readText(stDocuments, "shared.txt"), "<null>");  // only stData looks into archives
    EXPECT_TRUE(zipClose(newer, false));
    EXPECT_EQ(readText(stData, "shared.txt"), "old");
    EXPECT_TRUE(zipClose(older, false));
    EXPECT_EQ(readText(stData, "shared.txt"), "disk");
}

// Opened with true, an archive holds names that include the data path. With the data path
// "assets", a request for scripts/a.lua is answered by the entry assets/scripts/a.lua.
TEST_F(ZipTest, FullPathArchiveIsNamedFromTheDataRoot) {
    // The parameters are copied, changed and set again before the archive is opened, since the
    // data path decides how its entries are matched.
    EngineInitParams params = *app::getInitParams();
    support::setPath(params.dataPath, "assets");
    app::testing::setInitParams(params);
    makeZip(root / "main.zip", {{"assets/scripts/a.lua", "return 1"}});
    ASSERT_NE(zipOpen(stNone, (root / "main.zip").c_str(), true), nullptr);
    EXPECT_EQ(readText(stData, "scripts/a.lua"), "return 1");
}

// Both archives hold x.txt, and the patch is opened after main, so its copy wins; y.txt is in main
// alone and still comes from there.
TEST_F(ZipTest, StartupOpensMainThenPatchArchive) {
    // The file layer has to go down first: the archive paths are set while it is stopped, and the
    // init call below opens them.
    file::shutdown();
    makeZip(root / "main.zip", {{(root / "data/x.txt").string(), "main"}, {(root / "data/y.txt").string(), "main"}});
    makeZip(root / "patch.zip", {{(root / "data/x.txt").string(), "patch"}});
    EngineInitParams params = *app::getInitParams();
    support::setPath(params.mainArchivePath, root / "main.zip");
    support::setPath(params.patchArchivePath, root / "patch.zip");
    app::testing::setInitParams(params);
    file::init();
    EXPECT_EQ(readText(stData, "x.txt"), "patch");
    EXPECT_EQ(readText(stData, "y.txt"), "main");
}

TEST_F(ZipTest, StreamSeeksInsideAnEntry) {
    std::string big;
    // The letters repeat every 26 positions, so the two offsets read below start on different
    // ones: 290000 % 26 is 22, which gives 'Y', and offset 5 gives 'J'. A read from the wrong
    // place therefore shows in the text.
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('A' + (i * 7) % 26);
    ASSERT_NE(content("s.zip", {{"music/track.ogg", big}}), nullptr);
    int32_t size = 0;
    int32_t id = streamOpen(stData, "music/track.ogg", &size);
    ASSERT_GT(id, 0);
    EXPECT_EQ(size, 300000);
    char buffer[16];
    EXPECT_TRUE(streamSetPosition(id, 290000));  // forward past the scratch size
    EXPECT_EQ(streamRead(id, buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), big.substr(290000, 16));
    EXPECT_TRUE(streamSetPosition(id, 5));  // backwards reopens the entry
    EXPECT_EQ(streamRead(id, buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), big.substr(5, 16));
    // The position counts from the start of the entry, not from the last seek alone: 5 plus the 16
    // bytes read is 21.
    EXPECT_EQ(streamGetPosition(id, nullptr), 21);
    EXPECT_TRUE(streamClose(id));
}

// Edits gather on the open archive and reach the disk at the committing close. Each refused call
// must leave the pending edits as they were, which the final listing proves.
TEST_F(ZipTest, EditCommitAndParameterErrors) {
    zip* archive = content("e.zip", {{"a.txt", "A"}, {"b.txt", "B"}});
    ASSERT_NE(archive, nullptr);
    char* data = static_cast<char*>(zev_malloc(2));
    std::memcpy(data, "A2", 2);
    EXPECT_TRUE(zipAddFile(archive, "A.TXT", data, 2, true));  // replaces ignoring case
    std::string fixed = "new";
    // With false the block stays the caller's, which is why the memory of a std::string can be
    // passed here.
    EXPECT_TRUE(zipAddFile(archive, "c.txt", fixed.data(), 3, false));
    EXPECT_TRUE(zipRemoveFile(archive, "B.txt"));
    std::string log = support::logOf([&] {
        EXPECT_FALSE(zipAddFile(archive, "d.txt", fixed.data(), 0, false));
        EXPECT_FALSE(zipAddFile(archive, "../d.txt", fixed.data(), 3, false));
        // A handed-over block is freed on refusal too (the leak checker reports it otherwise).
        EXPECT_FALSE(zipAddFile(archive, "", zev_malloc(3), 3, true));
        // The address of log stands for a pointer that zipOpen did not return; the call has to
        // refuse it and still free the block it was handed.
        EXPECT_FALSE(zipAddFile(reinterpret_cast<zip*>(&log), "d.txt", zev_malloc(3), 3, true));
        EXPECT_FALSE(zipAddFile(archive, "../d.txt", zev_malloc(3), 3, true));
        EXPECT_FALSE(zipRemoveFile(archive, "missing.txt"));
        EXPECT_FALSE(zipRemoveFile(archive, ""));
    });
    EXPECT_NE(log.find("Couldn't move data to zip archive, param is invalid!"), std::string::npos);
    EXPECT_NE(log.find("Refused zip entry name '../d.txt'"), std::string::npos);
    EXPECT_NE(log.find("because file does not exist!"), std::string::npos);
    EXPECT_NE(log.find("Couldn't remove file from zip arhive, param is invalid!"), std::string::npos);
    EXPECT_TRUE(zipClose(archive, true));
    // The replaced entry keeps its place and its old spelling a.txt, although it was added as
    // A.TXT. b.txt is gone and no d.txt got in.
    EXPECT_EQ(names(readZip(root / "persistent/e.zip")), "a.txt=A2;c.txt=new;");
}

// Archives one and two hold the same entries in opposite order and must give the same digest, so
// the hashed text cannot follow archive order. In three a single letter differs, which changes a
// CRC and with it the digest.
TEST_F(ZipTest, ContentIdentityDependsOnNamesAndCrcsOnly) {
    zip* one = content("1.zip", {{"a.txt", "x"}, {"b/c.txt", "yz"}});
    zip* two = content("2.zip", {{"b/c.txt", "yz"}, {"a.txt", "x"}});
    zip* three = content("3.zip", {{"b/c.txt", "yZ"}, {"a.txt", "x"}});
    // Room for 32 hex digits and the terminator.
    char md5One[33], md5Two[33], md5Three[33];
    ASSERT_TRUE(zipGetContentMD5(one, md5One));
    ASSERT_TRUE(zipGetContentMD5(two, md5Two));
    ASSERT_TRUE(zipGetContentMD5(three, md5Three));
    EXPECT_STREQ(md5One, "8e32833b67bae72f4a8e5a6b76de5ee8");  // md5("a.txt_2363233923 b/c.txt_267667554")
    EXPECT_STREQ(md5One, md5Two);
    EXPECT_STRNE(md5One, md5Three);

    zip* empty = content("empty.zip", {{"only.txt", "1"}});
    // The removal counts at once, before any commit: the open archive already has no files to
    // hash, so the digest call fails.
    EXPECT_TRUE(zipRemoveFile(empty, "only.txt"));
    std::string log = support::logOf([&] { EXPECT_FALSE(zipGetContentMD5(empty, md5One)); });
    EXPECT_NE(log.find("have no files in zip archive"), std::string::npos);
    EXPECT_TRUE(zipClose(empty, false));
}

// Deletions must come before copies. delete.txt names b.txt and the patch brings B.txt, so the old
// entry goes and the new one is added at the end under its own spelling; in the other order the
// new file would be deleted. The list itself and the directory entry dir/ are not copied.
TEST_F(ZipTest, ContentPatchDeletesThenCopies) {
    // The CRLF list is the mended case: its names lose the carriage return.
    for (const char* list : {"c.txt\na.txt\nb.txt\n", "c.txt\r\na.txt\r\nb.txt"}) {
        zip* target = content("t.zip", {{"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}, {"keep.txt", "k"}});
        zip* patch = content("p.zip", {{"B.txt", "22"}, {"delete.txt", list}, {"d/e.txt", "4"}, {"dir/", ""}});
        ASSERT_TRUE(target && patch);
        EXPECT_TRUE(zipApplyContentPatch(target, patch));
        // The patch is closed before the target commits, so the commit must not need the patch to
        // be open any more.
        EXPECT_TRUE(zipClose(patch, false));
        EXPECT_TRUE(zipClose(target, true));
        EXPECT_EQ(names(readZip(root / "persistent/t.zip")), "keep.txt=k;B.txt=22;d/e.txt=4;") << list;
    }
}

// The target must be an open archive and the patch another open archive: patching an archive with
// itself, an unknown patch pointer and a null target are each refused.
TEST_F(ZipTest, ContentPatchRefusals) {
    zip* target = content("t.zip", {{"a.txt", "1"}});
    std::string log = support::logOf([&] {
        EXPECT_FALSE(zipApplyContentPatch(target, target));
        EXPECT_FALSE(zipApplyContentPatch(target, reinterpret_cast<zip*>(&log)));
        EXPECT_FALSE(zipApplyContentPatch(nullptr, target));
    });
    EXPECT_NE(log.find("because zip patch does not exist!"), std::string::npos);
    EXPECT_NE(log.find("because zip does not exist!"), std::string::npos);
    EXPECT_TRUE(zipClose(target, true));
}

// A hostile patch changes nothing in the target, even when the caller commits.
TEST_F(ZipTest, HostilePatchesAreRefusedWithoutDamage) {
    std::string bigDeclared = "payload";
    struct Case {
        const char* what;
        // Several cases put a good ok.txt before the bad entry, so a patch applied halfway would
        // show as a changed ok.txt in the target.
        std::vector<ZipEntry> entries;
        // Edits the bytes of the finished patch file; null leaves the file as built.
        std::function<void(std::string&)> damage;
        const char* expectedLog;
        uint32_t allocationLimit = 0;  // zev_malloc fails above it while the patch applies
    } cases[] = {
        {"parent step in a name", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, nullptr, "refused entry name '../evil.txt'"},
        {"absolute name", {{"/tmp/evil.txt", "x"}}, nullptr, "refused entry name '/tmp/evil.txt'"},
        {"parent step in delete.txt", {{"delete.txt", "a.txt\n../../x\n"}}, nullptr, "refused name '../../x'"},
        {"huge declared size",
         {{"ok.txt", "x"}, {"big.bin", bigDeclared}},
         [](std::string& bytes) { patchField(bytes, kCentralHeader, kCentralUncompressedSize, 0x7ffffff0u); },
         "declares"},
        {"corrupted data",
         {{"ok.txt", "fine"}, {"bad.txt", "CORRUPTME-CORRUPTME"}},
         [](std::string& bytes) { bytes.replace(bytes.find("CORRUPTME"), 9, "corrupted"); },
         "incorrect crc for file 'bad.txt'"},
        {"entry that cannot be opened",
         {{"ok.txt", "x"}},
         [](std::string& bytes) { patchField(bytes, kCentralHeader, kCentralMethod, kUnknownMethod); },
         "Couldn't apply zip patch, couldn't open zip file at index 0, error is 16!"},
        {"no memory for an entry",
         {{"ok.txt", "x"}, {"big.bin", std::string(4096, 'b')}},
         nullptr,
         "Couldn't apply zip patch, fail to allocate buffer (4096) for file 'big.bin'!",
         1024},
        {"no memory for the deletion list",
         {{"delete.txt", std::string(2000, 'd')}},
         nullptr,
         "Couldn't apply zip patch, fail to allocate buffer (2000) for file 'delete.txt'!",
         1024},
    };
    for (const Case& c : cases) {
        makeZip(root / "persistent/t.zip", {{"a.txt", "1"}, {"ok.txt", "old"}});
        // Stored without compression, so the contents stand in the file as plain bytes and the
        // damage step can find the text it replaces.
        makeZip(root / "persistent/p.zip", c.entries, true);
        if (c.damage) {
            std::string bytes = slurp(root / "persistent/p.zip");
            c.damage(bytes);
            spit(root / "persistent/p.zip", bytes);
        }
        zip* target = zipOpen(stPersistentStorage, "t.zip", false);
        zip* patch = zipOpen(stPersistentStorage, "p.zip", false);
        // The damaged patch must still open; otherwise the refusal below would not come from
        // zipApplyContentPatch.
        ASSERT_TRUE(target && patch) << c.what;
        // The limit covers the patch call alone, so building and opening the archives are not
        // affected. The value 0 lifts it again.
        prerequisites::testing::setAllocationLimit(c.allocationLimit);
        std::string log = support::logOf([&] { EXPECT_FALSE(zipApplyContentPatch(target, patch)) << c.what; });
        prerequisites::testing::setAllocationLimit(0);
        EXPECT_NE(log.find(c.expectedLog), std::string::npos) << c.what << "\n" << log;
        EXPECT_TRUE(zipClose(patch, false));
        // Commits on purpose: if the refused patch had left an edit pending, it would now reach
        // the disk and break the listing below.
        EXPECT_TRUE(zipClose(target, true));
        EXPECT_EQ(names(readZip(root / "persistent/t.zip")), "a.txt=1;ok.txt=old;") << c.what;
    }
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
}

// The header declares 4294967280 bytes for five bytes of data. Reading, streaming and validating
// must each refuse the entry by this size.
TEST_F(ZipTest, HugeDeclaredSizeIsNotReadOrStreamed) {
    makeZip(root / "persistent/h.zip", {{"big.bin", "small"}}, true);
    std::string bytes = slurp(root / "persistent/h.zip");
    patchField(bytes, kCentralHeader, kCentralUncompressedSize, 0xfffffff0u);
    spit(root / "persistent/h.zip", bytes);
    ASSERT_NE(zipOpen(stPersistentStorage, "h.zip", false), nullptr);
    std::string log = support::logOf([] {
        EXPECT_EQ(readText(stData, "big.bin"), "<null>");
        // Stream ids are above zero, so 0 reports the failure.
        EXPECT_EQ(streamOpen(stData, "big.bin", nullptr), 0);
        EXPECT_FALSE(validateZipFile(stPersistentStorage, "h.zip"));
    });
    EXPECT_NE(log.find("Refused zip entry"), std::string::npos);
}

TEST_F(ZipTest, ValidationByCrc) {
    makeZip(root / "persistent/good.zip", {{"a.txt", "alpha"}, {"empty.txt", ""}, {"dir/", ""}}, true);
    EXPECT_TRUE(validateZipFile(stPersistentStorage, "good.zip"));  // an empty file validates

    makeZip(root / "persistent/bad.zip", {{"a.txt", "alpha-bravo"}, {"b.txt", "charlie"}}, true);
    std::string bytes = slurp(root / "persistent/bad.zip");
    // Changes one byte in place, so the sizes and offsets in the archive still hold and just the
    // CRC of a.txt is wrong. b.txt stays intact and must not be named in the log.
    bytes[bytes.find("bravo")] = 'B';
    spit(root / "persistent/bad.zip", bytes);
    std::string log = support::logOf([] { EXPECT_FALSE(validateZipFile(stPersistentStorage, "bad.zip")); });
    EXPECT_NE(log.find("validateZip: incorrect crc for file: 'a.txt'"), std::string::npos);
    EXPECT_EQ(log.find("'b.txt'"), std::string::npos);

    std::string good = slurp(root / "persistent/good.zip");
    // The zip directory sits at the end of the file, so the first half lacks it and cannot be
    // opened as an archive.
    spit(root / "persistent/cut.zip", good.substr(0, good.size() / 2));
    log = support::logOf([] {
        EXPECT_FALSE(validateZipFile(stPersistentStorage, "cut.zip"));
        EXPECT_FALSE(validateZipFile(stPersistentStorage, "missing.zip"));
        EXPECT_EQ(zipOpen(stPersistentStorage, "cut.zip", false), nullptr);
    });
    EXPECT_NE(log.find("Couldn't open zip at path"), std::string::npos);
    EXPECT_FALSE(zipIsOpened(stPersistentStorage, "cut.zip"));
    EXPECT_FALSE(validateZip(nullptr));
}

}  // namespace
}  // namespace file_test
