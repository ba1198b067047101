#include "ZEVEngine/native/common/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/assertion_capture.h"

namespace {

class StringTableTest : public support::AssertionTest {
protected:
    void add(const std::string& text, bool firstFile) {
        table.addFile(text.data(), static_cast<uint32_t>(text.size()), firstFile);
    }
    std::string text(const char* id) const {
        const char* found = table.find(id);
        return found ? found : "<none>";
    }
    StringTable table;
};

struct LineCase {
    const char* file;
    const char* id;
    const char* expected;
};

TEST_F(StringTableTest, LinesAndTexts) {
    const LineCase cases[] = {
        {"a;x;y\n", "a", "x;y"},
        {"a;one\\ntwo\n", "a", "one\ntwo"},
        {"a;cr\r\nb;next", "a", "cr"},
        {"a;cr\r\nb;next", "b", "next"},
        {"\r\n\r\na;after blank lines\r\n\r\n\r\nb;x", "b", "x"},
        {"\r\n\r\na;after blank lines\r\n\r\n\r\nb;x", "\r\n\r\na", "after blank lines"},
        {"a;\nb;x", "a", ""},
        {"a;back\\slash\n", "a", "back\\slash"},
        {"a;ends with backslash\\", "a", "ends with backslash\\"},
        {"Key;case\nkey;lower\n", "Key", "case"},
        {"  ", "a", "<none>"},
    };
    for (const LineCase& c : cases) {
        StringTable local;
        local.addFile(c.file, static_cast<uint32_t>(std::string(c.file).size()), true);
        const char* found = local.find(c.id);
        EXPECT_EQ(found ? std::string(found) : "<none>", c.expected) << c.file;
    }
}

TEST_F(StringTableTest, WindowsLineEndsGiveTheSameTable) {
    add("one;1\r\ntwo;2\r\n\r\nthree;3\r\n", true);
    StringTable plain;
    std::string lf = "one;1\ntwo;2\n\nthree;3\n";
    plain.addFile(lf.data(), static_cast<uint32_t>(lf.size()), true);
    ASSERT_EQ(table.size(), plain.size());
    for (const char* id : {"one", "two", "three"}) EXPECT_STREQ(table.find(id), plain.find(id)) << id;
}

// The id search is not limited to the line: a line without a semicolon and the next one up to its semicolon form
// one id, silently.
TEST_F(StringTableTest, ALineWithoutSemicolonJoinsTheNextLinesId) {
    logCapture.start();
    add("first;1\nno separator here\r\nsecond;2\nthird;3", true);
    EXPECT_EQ(logCapture.take(), "");
    EXPECT_EQ(text("first"), "1");
    EXPECT_EQ(text("no separator here\r\nsecond"), "2");
    EXPECT_EQ(text("second"), "<none>");
    EXPECT_EQ(text("third"), "3");
    EXPECT_EQ(table.size(), 3u);
}

// Damage is logged with the file's name, and what the file holds is kept.
TEST_F(StringTableTest, DamagedFilesSayWhatIsWrong) {
    const struct {
        std::string file;
        const char* logged;
        const char* id;
        const char* expected;
    } cases[] = {
        {std::string("a;one\nb;t\0wo\n", 13), "Strings file 'en.txt' is damaged: a NUL byte at offset 9", "a", "one"},
        {"a;one\ncut off here", "Strings file 'en.txt' is damaged: its last 12 bytes hold no ';' and are dropped",
         "a", "one"},
        {"\x89PNG\r\n\x1a\n", "Strings file 'en.txt' holds no entry", "a", "<none>"},
        {"a;", "Strings file 'en.txt' refused: 2 bytes, fewer than 4", "a", "<none>"},
    };
    for (const auto& c : cases) {
        StringTable local;
        logCapture.start();
        local.addFile(c.file.data(), static_cast<uint32_t>(c.file.size()), true, "en.txt");
        EXPECT_NE(logCapture.take().find(c.logged), std::string::npos) << c.logged;
        const char* found = local.find(c.id);
        EXPECT_EQ(found ? std::string(found) : "<none>", c.expected) << c.logged;
    }
    logCapture.start();
    add("a;one\nb;two\n  \r\n", true);
    EXPECT_EQ(logCapture.take(), "") << "a sound file says nothing";
}

TEST_F(StringTableTest, IdLengthLimit) {
    std::string id128(128, 'i');
    std::string id129(129, 'j');
    add(id128 + ";ok\n" + id129 + ";too long\nafter;1\n", true);
    EXPECT_EQ(text(id128.c_str()), "ok");
    EXPECT_EQ(text(id129.c_str()), "<none>");
    EXPECT_EQ(text("after"), "1");
    EXPECT_EQ(asserts.take(), Texts{"!\"ids length > 128\""});
}

TEST_F(StringTableTest, FirstFileKeepsItsFirstTextLaterFilesOverride) {
    logCapture.start();
    add("dup;first\ndup;second\nbase;b\n", true);
    add("dup;patched\nnew;n\nnew;n2\n", false);
    std::string log = logCapture.take();
    EXPECT_EQ(text("dup"), "patched");
    EXPECT_EQ(text("base"), "b");
    EXPECT_EQ(text("new"), "n2");
    EXPECT_NE(log.find("String with ids 'dup' already exists!"), std::string::npos);
    EXPECT_EQ(log.find("String with ids 'new'"), std::string::npos) << "no warning outside the first file";

    StringTable single;
    std::string twice = "dup;first\ndup;second\n";
    single.addFile(twice.data(), static_cast<uint32_t>(twice.size()), true);
    EXPECT_STREQ(single.find("dup"), "first");

    // The first file read is not the first of the list when that one is missing: its repeats replace.
    StringTable withoutBase;
    logCapture.start();
    withoutBase.addFile(twice.data(), static_cast<uint32_t>(twice.size()), false);
    EXPECT_EQ(logCapture.take().find("already exists"), std::string::npos);
    EXPECT_STREQ(withoutBase.find("dup"), "second");
}

TEST_F(StringTableTest, RefusedFilesAndMissingIds) {
    EXPECT_FALSE(table.addFile("a;b", 3, true)) << "fewer than 4 bytes";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(table.addFile("a;bc", 4, i == 0));
    EXPECT_FALSE(table.addFile("a;bc", 4, false)) << "a fifth file";
    EXPECT_EQ(table.find(nullptr), nullptr);
    EXPECT_EQ(table.find(""), nullptr);
    table.clear();
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_TRUE(table.addFile("a;bc", 4, true));
}

TEST_F(StringTableTest, ManyEntriesStaySortedForLookup) {
    std::string file;
    for (int i = 999; i >= 0; --i) file += "id" + std::to_string(i) + ";text" + std::to_string(i) + "\n";
    add(file, true);
    ASSERT_EQ(table.size(), 1000u);
    for (int i = 0; i < 1000; i += 37) EXPECT_EQ(text(("id" + std::to_string(i)).c_str()), "text" + std::to_string(i));
}

}  // namespace
