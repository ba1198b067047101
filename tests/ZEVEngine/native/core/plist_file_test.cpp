/*
 * Saves trees to files and loads them back, through the storage directories of the file fixture.
 * In these tests root is the fixture's directory on disk, not a tree, and the files are also
 * checked there directly. Failures come back as a null tree or false.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/plist.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "tests/ZEVEngine/native/core/plist_test_util.h"
#include "ZEVEngine/native/tools/tools.h"

namespace file_test {
namespace {

using plist::Elem;

class PlistFileTest : public FileTest {
protected:
    PlistFileTest() : FileTest("plist::init") {}
};

TEST_F(PlistFileTest, SavedTreeLoadsBackInBothForms) {
    Elem tree = plist::createElement(plist::tDict, nullptr, nullptr);
    tree.addString("name", "base");
    tree.addDict("network").addInt("run_in_bg", 1);
    // Both forms go to the same file, text first, so each load has to recognise the form by
    // itself, and the check after the loop sees the binary one.
    for (bool binary : {false, true}) {
        ASSERT_TRUE(savePlistToFile("profile.plist", file::stDocuments, tree.get(), binary));
        Elem loaded = loadPlistFromFile("profile.plist", file::stDocuments);
        ASSERT_TRUE(loaded.isValid()) << binary;
        EXPECT_TRUE(treesEqual(tree.get(), loaded.get()));
        loaded.clear();
    }
    EXPECT_EQ(slurp(root / "docs/profile.plist").rfind("ZAR3_PBH", 0), 0u);  // the last save was binary
    tree.clear();
}

TEST_F(PlistFileTest, MissingOrForeignFilesAndRefusedWrites) {
    EXPECT_EQ(loadPlistFromFile("missing.plist", file::stDocuments), nullptr);
    spit(root / "docs/not.plist", "just text");
    EXPECT_EQ(loadPlistFromFile("not.plist", file::stDocuments), nullptr);

    Elem tree = plist::createElement(plist::tDict, nullptr, nullptr);
    // The data storage refuses the write, and no file may be left behind.
    EXPECT_FALSE(savePlistToFile("config.plist", file::stData, tree.get(), true));
    EXPECT_FALSE(fs::exists(root / "data/config.plist"));
    logCapture.start();
    EXPECT_FALSE(savePlistToFile("null.plist", file::stDocuments, nullptr, true));
    EXPECT_NE(logCapture.take().find("Couldn't prepare plist for save to null.plist"),
              std::string::npos);
    tree.clear();
}

}  // namespace
}  // namespace file_test
