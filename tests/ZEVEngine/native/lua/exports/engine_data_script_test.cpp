// Scripts using property lists, files and time through the engine's interface, with real storage roots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "tests/ZEVEngine/native/lua/exports/engine_script_rig.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using EngineDataScriptTest = EngineScriptRig;

TEST_F(EngineDataScriptTest, PropertyListsMakeTheRoundTripInBothForms) {
    for (const char* binary : {"true", "false"}) {
        SCOPED_TRACE(binary);
        ASSERT_TRUE(run(std::string(R"(
            local d = plist_createNewDict()
            d:addBool("flag", true)
            d:addInt("count", 42)
            d:addFloat("ratio", 0.5)
            d:addString("name", "base")
            local list = d:addArray("list")
            list:addInt("", 7)
            list:addString("", "x")
            d:addDict("inner"):addInt("deep", 3)
            saved = plist_saveToFile("round.plist", file.stDocuments, d, )") + binary + R"()
            d:clear()
            loaded = plist_loadFromFile("round.plist", file.stDocuments)
        )"));
        EXPECT_EQ(eval("saved"), "true");
        struct Case {
            const char* expression;
            const char* value;
        };
        const Case cases[] = {
            {"loaded:getType()", "6"},
            {"loaded:getNumElems()", "6"},
            {"loaded:getElem('flag'):getBool()", "true"},
            {"loaded:getElem('count'):getInt()", "42"},
            {"loaded:getElem('count'):getName()", "count"},
            {"loaded:getElem('ratio'):getFloat()", "0.5"},
            {"loaded:getElem('name'):getString()", "base"},
            {"loaded:getElem('list'):getNumElems()", "2"},
            {"plist_getElemByIndex(loaded:getElem('list'), 1):getString()", "x"},
            {"plist_getElemByIndex(loaded:getElem('list'), 2):isValid()", "false"},
            {"loaded:getElemByPath('inner.deep'):getInt()", "3"},
            {"loaded:getElem('absent'):isValid()", "false"},
            {"loaded:getElem('absent'):getType()", "7"},
            {"loaded:getElem('absent'):toString()", "nil"},
        };
        for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
        ASSERT_TRUE(run("loaded:clear()"));
    }
    EXPECT_EQ(eval("plist_loadFromFile('missing.plist', file.stDocuments):isValid()"), "false");
}

TEST_F(EngineDataScriptTest, ClearFreesOnlyTreesTheScriptsOwn) {
    logCapture.start();
    ASSERT_TRUE(run(R"(
        d = plist_createNewDict()
        child = d:addDict("child")
        child:addInt("n", 5)
        copy = d:getElem("child")
        copy:clear()             -- a child: only this handle lets go
    )"));
    EXPECT_EQ(eval("copy:isValid()"), "false");
    EXPECT_EQ(eval("child:getElem('n'):getInt()"), "5");
    ASSERT_TRUE(run("d:clear()"));
    // Handles into the freed tree answer as invalid instead of reading freed elements.
    EXPECT_EQ(eval("child:isValid()"), "false");
    EXPECT_EQ(eval("child:getElem('n'):getInt()"), "0");
    EXPECT_EQ(eval("d:isValid()"), "false");
    EXPECT_THAT(logCapture.take(), HasSubstr("Elem:clear frees only the root of a tree"));
    // A tree never cleared is freed with the state (the sanitizers see the rest).
    ASSERT_TRUE(run("kept = plist_createNewDict(); kept:addString('a', 'b')"));
}

TEST_F(EngineDataScriptTest, FilesOfAFolderAreListed) {
    storage->writeFile(file::stData, "list/a.txt", "a");
    storage->writeFile(file::stData, "list/b.txt", "b");
    ASSERT_TRUE(run(R"(
        names = {}
        opened = file_openDir(file.stData, "list")
        for i = 1, 10 do
            local name = file_getNextNameInDir()
            if not name then break end
            if name ~= "." and name ~= ".." then names[#names + 1] = name end
        end
        file_closeDir()
        table.sort(names)
        listed = table.concat(names, ",")
    )"));
    EXPECT_EQ(eval("opened"), "true");
    EXPECT_EQ(eval("listed"), "a.txt,b.txt");
    EXPECT_EQ(eval("file_isExists(file.stData, 'list/a.txt')"), "true");
    EXPECT_EQ(eval("file_isExists(file.stData, 'list/c.txt')"), "false");
}

TEST_F(EngineDataScriptTest, UnsafePathsFromScriptsAreRefused) {
    storage->writeFile(file::stData, "inside.plist", support::xmlPlist("<dict/>"));
    struct Case {
        const char* call;
        const char* answer;
    };
    const Case cases[] = {
        {"plist_saveToFile('../escape.plist', file.stDocuments, plist_createNewDict(), false)", "false"},
        {"plist_saveToFile('/tmp/escape.plist', file.stDocuments, plist_createNewDict(), true)", "false"},
        {"plist_saveToFile('escape.plist', file.stNone, plist_createNewDict(), false)", "false"},
        {"plist_loadFromFile('sub/../../inside.plist', file.stData):isValid()", "false"},
        {"plist_loadFromFile('inside.plist', file.stNone):isValid()", "false"},
        {"file_openDir(file.stNone, '/')", "false"},
        {"file_openDir(file.stData, '..')", "false"},
        {"file_isExists(file.stData, '../data/inside.plist')", "false"},
        {"file_isExists(file.stNone, '/etc/hostname')", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_THAT(support::logOf([&c] { EXPECT_EQ(eval(c.call), c.answer); }), HasSubstr("refused path"));
    }
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "../escape.plist"));
    EXPECT_EQ(eval("plist_loadFromFile('inside.plist', file.stData):isValid()"), "true");
}

// A saved property list counts toward the scripts' quota of its storage root; the file it replaces gives its bytes
// back.
TEST_F(EngineDataScriptTest, SavedPropertyListsCountTowardTheWriteQuota) {
    settings::set(settings::siScriptWriteLimit, "4096");
    ASSERT_TRUE(run("big = plist_createNewDict() big:addString('text', string.rep('x', 3000)) "
                    "small = plist_createNewDict()"));
    EXPECT_EQ(eval("plist_saveToFile('a.plist', file.stDocuments, big, false)"), "true");
    EXPECT_EQ(eval("plist_saveToFile('a.plist', file.stDocuments, big, false)"), "true") << "the old file gives back";
    EXPECT_THAT(support::logOf([] {
                    EXPECT_EQ(eval("plist_saveToFile('b.plist', file.stDocuments, big, false)"), "false");
                }),
                HasSubstr("Script write refused"));
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "b.plist"));
    EXPECT_EQ(eval("plist_saveToFile('b.plist', file.stCache, big, false)"), "true") << "another root";
    EXPECT_EQ(eval("plist_saveToFile('a.plist', file.stDocuments, small, false)"), "true");
    EXPECT_EQ(eval("plist_saveToFile('b.plist', file.stDocuments, small, false)"), "true");
    ASSERT_TRUE(run("big:clear() small:clear()"));
    settings::set(settings::siScriptWriteLimit, nullptr);
}

// A tree that cannot be serialised is logged as the file tools log it, and nothing is written.
TEST_F(EngineDataScriptTest, APropertyListThatCannotBeSerialisedIsLoggedAndNotWritten) {
    ASSERT_TRUE(run("big = plist_createNewDict() big:addString('text', string.rep('x', 3000))"));
    prerequisites::testing::setAllocationLimit(2048);
    const std::string log =
        support::logOf([] { EXPECT_EQ(eval("plist_saveToFile('c.plist', file.stDocuments, big, false)"), "false"); });
    prerequisites::testing::setAllocationLimit(0);
    EXPECT_THAT(log, HasSubstr("Couldn't prepare plist for save to c.plist\n"));
    EXPECT_EQ(asserts.take(), Texts{"buf"});
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "c.plist"));
    ASSERT_TRUE(run("big:clear()"));
}

// What the scripts add that no element can hold, or no reader could read back, is refused with a warning before
// anything is made.
TEST_F(EngineDataScriptTest, ChildrenNoElementCanHoldAreRefused) {
    ASSERT_TRUE(run("d = plist_createNewDict() list = d:addArray('list')"));
    struct Case {
        const char* add;
        const char* warning;
    };
    const Case cases[] = {
        {"d:addString(string.rep('k', 4194304), 'v')", "child name of 4194304 bytes refused (at most 255)"},
        {"d:addInt(string.rep('k', 256), 1)", "child name of 256 bytes refused (at most 255)"},
        {"d:addInt('', 1)", "a dictionary child needs a name"},
        {"d:addDict(nil)", "a dictionary child needs a name"},
        {"list:addArray(string.rep('n', 300))", "child name of 300 bytes refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add);
        EXPECT_THAT(support::logOf([&c] { EXPECT_EQ(eval(std::string(c.add) + ":isValid()"), "false"); }),
                    HasSubstr(c.warning));
    }
    EXPECT_EQ(eval("d:getNumElems()"), "1");
    EXPECT_EQ(eval("list:addInt('', 1):isValid()"), "true") << "an array's children need no name";
    EXPECT_EQ(eval("d:addInt(string.rep('k', 255), 1):isValid()"), "true");
    // A level deeper than a reader reads back is refused; the levels above it are all there.
    const std::string log = support::logOf([] {
        ASSERT_TRUE(run("local e = d levels = 0 for i = 1, 300 do e = e:addDict('n') "
                        "if e:isValid() then levels = levels + 1 end end"));
    });
    EXPECT_EQ(eval("levels"), std::to_string(plist::kMaxReadDepth));
    EXPECT_THAT(log, HasSubstr("child 257 levels deep refused (at most 256)"));
    EXPECT_EQ(eval("plist_saveToFile('deep.plist', file.stDocuments, d, true)"), "true");
    EXPECT_EQ(eval("plist_loadFromFile('deep.plist', file.stDocuments):isValid()"), "true");
    ASSERT_TRUE(run("d:clear()"));
}

// The trees the scripts make live in the script state's memory: past the script memory limit a change is refused
// with a warning (no assertion, nothing half made), and the memory is there again once the tree is freed.
TEST_F(EngineDataScriptTest, TreesOfTheScriptsCountTowardTheScriptMemoryLimit) {
    settings::set(settings::siScriptMemoryLimit, "33554432");
    luaZev::destroy();
    engine_script::createState();
    ASSERT_TRUE(run("function fill() tree = plist_createNewDict() local text = string.rep('x', 4194304) added = 0 "
                    "for i = 1, 400 do if tree:addString('k' .. i, text):isValid() then added = added + 1 end end end"));
    std::string log = support::logOf([] { callLuaProc(nullptr, "fill"); });
    const std::string added = eval("added");
    EXPECT_GT(std::stoi(added), 0);
    EXPECT_LT(std::stoi(added), 8) << "32 MiB hold fewer than eight texts of 4 MiB";
    EXPECT_THAT(log, HasSubstr("Elem:add refused"));
    ASSERT_TRUE(run("tree:clear() collectgarbage()"));
    support::logOf([] { callLuaProc(nullptr, "fill"); });
    EXPECT_EQ(eval("added"), added) << "a freed tree gives its memory back";
    ASSERT_TRUE(run("tree:clear()"));
    settings::set(settings::siScriptMemoryLimit, nullptr);
}

// What a call runs after an export closed its state from inside it (a restart) makes no new tree: no state stands to
// hold it, and no account is opened for none (one was, and outlived every state). A tree made before still grows on
// the closing state's account until the state closes.
TEST_F(EngineDataScriptTest, TheRestOfACallWhoseStateClosedMakesNoNewTree) {
    static int made = -1;
    static int grew = -1;
    lua_register(L(), "endState", [](lua_State*) {
        luaZev::destroy();
        return 0;
    });
    lua_register(L(), "note", [](lua_State* state) {
        made = lua_toboolean(state, 1);
        grew = lua_toboolean(state, 2);
        return 0;
    });
    ASSERT_TRUE(run("function restart() local kept = plist_createNewDict() endState() "
                    "note(plist_createNewDict():isValid(), kept:addDict('late'):isValid()) end"));
    const std::string log = support::logOf([] { callLuaProc(nullptr, "restart"); });
    EXPECT_EQ(luaZev::getLuaState(), nullptr);
    EXPECT_EQ(made, 0) << "a new tree for no state";
    EXPECT_THAT(log, HasSubstr("plist_createNewDict refused: no script state stands"));
    EXPECT_THAT(log, Not(HasSubstr("script memory limit"))) << "no account for no state";
    EXPECT_EQ(grew, 1);
    graveyard::sweep();
    EXPECT_EQ(luaScriptMemory::treeElementsHeld(), 0u) << "the closed state's trees went with it";
    engine_script::createState();
}

// The scripts' trees take at most their share of the element pool: with 200,000 elements asked for and kept, the
// engine's own documents still read.
TEST_F(EngineDataScriptTest, TreesOfTheScriptsTakeOnlyTheirShareOfElements) {
    std::string log = support::logOf([] {
        ASSERT_TRUE(run("kept = plist_createNewDict() made = 0 for i = 1, 200000 do "
                        "if kept:addInt('n' .. i, i):isValid() then made = made + 1 end end"));
    });
    EXPECT_EQ(eval("made"), std::to_string(luaScriptMemory::kElementShare - 1));
    EXPECT_EQ(luaScriptMemory::treeElementsHeld(), luaScriptMemory::kElementShare);
    EXPECT_EQ(log.find("hold their share"), log.rfind("hold their share")) << "logged once";
    // A document of the engine with the rest of the pool but a few elements.
    const uint32_t count = plist::kElementPoolCapacity - luaScriptMemory::kElementShare - 16;
    std::string document("ZAR3_PBH\0\0\0\0\x05", 13);
    for (int shift = 0; shift < 32; shift += 8) document += static_cast<char>((count >> shift) & 0xFF);
    for (uint32_t i = 0; i < count; ++i) document += std::string("\x00\x01", 2);
    plist::Element* root = plist::loadFromMemory(document.data(), static_cast<uint32_t>(document.size()), nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(static_cast<plist::Array*>(root)->getNumElems(), count);
    plist::releaseElement(root);
    ASSERT_TRUE(run("kept:clear()"));
    EXPECT_EQ(luaScriptMemory::treeElementsHeld(), 0u);
}

TEST_F(EngineDataScriptTest, CalendarRecordsOfUtcSeconds) {
    struct Case {
        const char* seconds;
        const char* fields;  // year month yday mday wday hour minute second
    };
    const Case cases[] = {
        {"1704585600", "2024 1 7 7 1 0 0 0"},        // a Sunday
        {"1709251199", "2024 2 60 29 5 23 59 59"},   // leap day, a Thursday
        {"0", "1970 1 1 1 5 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(run(std::string("local t = zev_time_convertUtcSecondsToTimeDate(") + c.seconds +
                        ") fields = table.concat({t:getYear(), t:getMonth(), t:getYDay(), t:getMDay(), t:getWDay(), "
                        "t:getHour(), t:getMinute(), t:getSecond()}, ' ')"));
        EXPECT_EQ(eval("fields"), c.fields);
    }
    EXPECT_EQ(eval("zev_time_getTimeDate():getYear() >= 2024"), "true");
    EXPECT_EQ(eval("zev_time_getSecondsSince1970() > 1704585600"), "true");
}

}  // namespace
