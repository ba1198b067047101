/*
 * Checks the life of the script state: what it offers once created, how scripts are found and run
 * through loadScript() and require, and how it is replaced and destroyed. Scripts are written to
 * the data folder or put in an archive, as plain source or packed, and leave their mark in globals
 * or return values that eval() reads back. Failures show up in two places, the captured log and
 * the errors() list, and the tests say which of them a given failure reaches.
 */
#include <gmock/gmock.h>

#include <zip.h>

#include "ZEVEngine/native/core/file.h"
#include "tests/support/lua/lua_fixture.h"
#include "tests/support/zeva_pack.h"

using ::testing::HasSubstr;

namespace {

// Opens no state by itself: a test writes its files first and then calls create(), which also runs
// scripts/init.lua, and one test works without any state.
class LuaStateTest : public LuaFixture {};

TEST_F(LuaStateTest, CreateOpensLibrariesLoaderAndSilencesPrint) {
    create();
    ASSERT_NE(L(), nullptr);
    EXPECT_EQ(eval("bit32.band(12, 10)"), "8");
    // The result must be unsigned: 0xFFFFFFFF xor 1 is 0xFFFFFFFE, 4294967294, where a signed
    // 32-bit result would read -2.
    EXPECT_EQ(eval("bit32.bxor(0xFFFFFFFF, 1)"), "4294967294");
    // Standing first in package.loaders, the program's loader is asked by require before any other
    // searcher.
    EXPECT_EQ(eval("package.loaders[1] == zev_loadfile"), "true");
    EXPECT_EQ(eval("type(zev_loadfileToEnvironment)"), "function");
    EXPECT_EQ(eval("package.path"), mDataDir.string() + "/scripts/?.lua");
    EXPECT_EQ(eval("type(string.format) .. type(math.floor) .. type(os.time)"), "functionfunctionfunction");

    logCapture.start();
    EXPECT_TRUE(run("print('hello from script') io.write('')"));
    EXPECT_EQ(logCapture.take(), "");
    // The silenced print still exists and returns no results, like the stock one, so scripts that
    // call it keep working.
    EXPECT_EQ(eval("select('#', print('x'))"), "0");
}

TEST_F(LuaStateTest, Bit32ErrorsUnwindAsScriptErrors) {
    create();
    // The argument error is raised inside a C function and has to unwind to the protected call;
    // the shift afterwards shows that the state still works.
    EXPECT_FALSE(run("bit32.band({})"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("bad argument #1 to 'band'"));
    EXPECT_EQ(eval("bit32.lshift(1, 4)"), "16");
}

TEST_F(LuaStateTest, InitScriptRunsAfterRegistration) {
    // The script records what exists while it runs, so a registration that came later would give
    // "nil" here, or an error on the constant.
    writeData("scripts/init.lua", "initSaw = type(TestSprite) .. ':' .. tostring(TestSprite.kindTwo)");
    create();
    EXPECT_EQ(eval("initSaw"), "table:2");
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaStateTest, RequireFindsModulesFromTheDataFolder) {
    writeData("scripts/ui/HUD.lua", "return { name = 'hud' }");
    // The dot belongs to the file name: the module is looked up as a.b.lua, not as a/b.lua the way
    // Lua's own searcher would read it.
    writeData("scripts/a.b.lua", "return 'dotted'");
    writeData("scripts/env.lua", "value = 5");
    create();
    EXPECT_EQ(eval("require('ui/HUD').name"), "hud");
    EXPECT_EQ(eval("require('a.b')"), "dotted");

    // The loader returns the compiled chunk without running it. f() then runs it with envTable as
    // its environment, so value lands there and the global stays nil.
    ASSERT_TRUE(run("envTable = {} local f = zev_loadfileToEnvironment('env', envTable) f()"));
    EXPECT_EQ(eval("envTable.value"), "5");
    EXPECT_EQ(eval("value"), "nil");
    // For a missing file the environment table itself comes back and no error is raised, so a
    // caller cannot assume that the result is a function.
    EXPECT_EQ(eval("zev_loadfileToEnvironment('missing', envTable) == envTable"), "true");
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaStateTest, PackedScriptsLoadLikeTheirSource) {
    // The script counts its own runs, so its value tells how often it was really executed.
    const std::string source = "packedValue = (packedValue or 0) + 1\nreturn 'packed:' .. packedValue";
    const std::vector<uint8_t> packed = support::packZeva(source);
    writeData("scripts/packed.lua", std::string(packed.begin(), packed.end()));
    // Keeps the first 8 bytes and puts four filler bytes in place of the rest, so the file still
    // begins like a packed one but cannot be unpacked.
    std::string broken(packed.begin(), packed.begin() + 8);
    broken += std::string(4, '\x55');
    writeData("scripts/broken_pack.lua", broken);
    create();
    EXPECT_EQ(eval("require('packed')"), "packed:1");
    // require has already run this file once, but loadScript() does not look at the results
    // require keeps, so it runs again and the counter goes from 1 to 2.
    EXPECT_TRUE(luaZev::loadScript("scripts/packed.lua", file::stData));
    EXPECT_EQ(eval("packedValue"), "2");

    logCapture.start();
    EXPECT_FALSE(luaZev::loadScript("scripts/broken_pack.lua", file::stData));
    EXPECT_THAT(logCapture.take(), HasSubstr("Lua script 'scripts/broken_pack.lua' was failed to decompress\n"));
    // A failed unpacking is written to the log and does not reach the error list.
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaStateTest, ScriptsLoadFromAnArchiveBeforeTheFolder) {
    const std::filesystem::path zipPath = mDataDir / "content.zip";
    const std::string packed = [] {
        const std::vector<uint8_t> bytes = support::packZeva("return 'packed in zip'");
        return std::string(bytes.begin(), bytes.end());
    }();
    // With a last argument of 0, zip_source_buffer() neither copies nor frees the data, and libzip
    // reads it when the archive is closed, so these strings must live until zip_close().
    const std::pair<const char*, std::string> entries[] = {
        {"scripts/zipped.lua", "return 'from zip'"},
        {"scripts/both.lua", "shadowed = 'zip'"},
        {"scripts/zipped_packed.lua", packed},
    };
    int error = 0;
    zip* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries)
        ASSERT_GE(zip_file_add(archive, name, zip_source_buffer(archive, data.data(), data.size(), 0), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    // The same path now exists in both places with different text, so the global tells which of
    // the two files ran.
    writeData("scripts/both.lua", "shadowed = 'folder'");

    zip* opened = file::zipOpen(file::stNone, zipPath.c_str(), false);
    ASSERT_NE(opened, nullptr);
    create();
    EXPECT_EQ(eval("require('zipped')"), "from zip");
    EXPECT_EQ(eval("require('zipped_packed')"), "packed in zip");
    EXPECT_TRUE(luaZev::loadScript("scripts/both.lua", file::stData));
    EXPECT_EQ(eval("shadowed"), "zip");
    EXPECT_TRUE(errors().empty());
    luaZev::destroy();
    EXPECT_TRUE(file::zipClose(opened, false));
}

TEST_F(LuaStateTest, MissingModuleFailsRequireWithItsName) {
    create();
    logCapture.start();
    EXPECT_FALSE(run("require('ui/Nothing')"));
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("custom_load() ["));
    // The line holds both the name as the script asked for it and the path made from it, with
    // "scripts/" in front and ".lua" behind.
    EXPECT_THAT(log, HasSubstr("no file with name 'ui/Nothing' and path 'scripts/ui/Nothing.lua'\n"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("module 'ui/Nothing' not found"));
}

TEST_F(LuaStateTest, ParseErrorsReachTheCallback) {
    writeData("scripts/broken.lua", "local x = = 1");
    create();
    logCapture.start();
    EXPECT_FALSE(luaZev::loadScript("scripts/broken.lua", file::stData));
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("Fail to parse lua script: [scripts/broken.lua]\n"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "Fail to parse lua script: [scripts/broken.lua]\n"
                           "[string \"scripts/broken.lua\"]:1: unexpected symbol near '='");

    // Through require the module name is the chunk name; the state stays usable.
    EXPECT_FALSE(run("require('broken')"));
    // Leaves room for a further error from the failing require itself; the parse error comes
    // first, so its index is fixed.
    ASSERT_GE(errors().size(), 2u);
    EXPECT_EQ(errors()[1], "Fail to parse lua script: [broken]\n[string \"broken\"]:1: unexpected symbol near '='");
    EXPECT_EQ(eval("1 + 1"), "2");
}

TEST_F(LuaStateTest, LoadScriptReportsMissingFilesAndRuntimeErrors) {
    writeData("scripts/fails.lua", "before = 1\nerror('boom')");
    create();
    // An empty or null path is refused without an error entry, while a named file that does not
    // exist is reported.
    EXPECT_FALSE(luaZev::loadScript("", file::stData));
    EXPECT_FALSE(luaZev::loadScript(nullptr, file::stData));
    EXPECT_TRUE(errors().empty());

    EXPECT_FALSE(luaZev::loadScript("scripts/none.lua", file::stData));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "file not found [scripts/none.lua]");

    logCapture.start();
    EXPECT_FALSE(luaZev::loadScript("scripts/fails.lua", file::stData));
    EXPECT_THAT(logCapture.take(), HasSubstr("Something went wrong during execution: [string \"scripts/fails.lua\"]:2: boom"));
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_THAT(errors()[1], HasSubstr("[string \"scripts/fails.lua\"]:2: boom\nstack traceback:"));
    // What the script did before it failed stays in effect; nothing is rolled back.
    EXPECT_EQ(eval("before"), "1");
    // Failed loads must leave nothing behind, or the stack would grow with each of them.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaStateTest, LoadScriptWithoutStateAnswersFalse) {
    logCapture.start();
    EXPECT_FALSE(luaZev::loadScript("scripts/x.lua", file::stData));
    EXPECT_THAT(logCapture.take(), HasSubstr("first call initLua!\n"));
}

TEST_F(LuaStateTest, CreatingTwiceReplacesTheState) {
    create();
    ASSERT_TRUE(run("leftover = 1"));
    lua_State* first = L();
    logCapture.start();
    create();
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("already initLua!  old lua_state will be destroyed\n"));
    EXPECT_THAT(log, HasSubstr("LUA shutdown\n"));
    EXPECT_THAT(log, HasSubstr("Registering " + std::to_string(luaZev::getFuncsList().size()) + " lua funcs\n"));
    // The new pointer is not compared with the old one, because the freed address may be handed
    // out again. The lost global below is what proves that the state is new.
    EXPECT_NE(L(), nullptr);
    (void)first;
    EXPECT_EQ(eval("leftover"), "nil");
    EXPECT_EQ(eval("type(TestSprite.getValue)"), "function");

    luaZev::destroy();
    EXPECT_EQ(L(), nullptr);
    EXPECT_EQ(luaZev::getErrorCallback(), nullptr);
    // Destroying again with no state left must do nothing.
    luaZev::destroy();
}

}  // namespace
