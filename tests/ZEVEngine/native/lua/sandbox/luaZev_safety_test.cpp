/*
 * Runs short scripts in a Lua state whose file access is confined to storage roots, and checks
 * from the C++ side what those scripts could do. A chunk goes in through run(), which returns
 * false when it raises an error and leaves the message in errors(), while eval() brings the value
 * of one expression back as text. Results are then compared with what really happened on disk and
 * with the captured log, so a refusal has to show in more than its message. The steps of a test
 * often build on each other, since globals, open default files and used-up quotas carry over from
 * one chunk to the next.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "ZEVEngine/native/core/settings.h"
#include "tests/support/lua/lua_fixture.h"
#include "tests/support/engine_storage.h"

using ::testing::HasSubstr;

namespace {

// A state over storage roots, with a folder beside them that no root holds.
class LuaSafetyTest : public LuaFixture {
protected:
    // The "outside" folder lies beside docs and cache under the same temporary root, so a path
    // such as DOCS .. '/../outside' really leads there and a refusal cannot be mistaken for a
    // missing folder.
    LuaSafetyTest() : LuaFixture({"data/scripts", "outside"}) {}

    // The paths are set after create() because they are globals of the state it makes. evil.lua
    // leaves a mark, the global evilRan, so that a test can tell later whether its code ran,
    // whatever the call that named it returned.
    void SetUp() override {
        LuaFixture::SetUp();
        mOutside = storage->root() / "outside";
        support::spit(mOutside / "secret.txt", "secret");
        support::spit(mOutside / "evil.lua", "evilRan = true return 1");
        create();
        setPath("DATA", mDataDir);
        setPath("DOCS", storage->root() / "docs");
        setPath("CACHE", storage->root() / "cache");
        setPath("OUTSIDE", mOutside);
    }

    // lua_pushstring copies the text, so a temporary path may be passed, and lua_setglobal pops it
    // again, which leaves the stack as it was. path.c_str() gives a char string where paths are
    // made of char, as on POSIX.
    void setPath(const char* name, const std::filesystem::path& path) {
        lua_pushstring(L(), path.c_str());
        lua_setglobal(L(), name);
    }

    // Kept for building the paths the log is expected to name and for looking at the folder from
    // C++ after the scripts have run.
    std::filesystem::path mOutside;
};

// A missing field gives "nil" through type() without raising an error, so each name can be asked
// for as a plain expression.
TEST_F(LuaSafetyTest, NoProcessesNativeLibrariesOrExit) {
    for (const char* name : {"os.execute", "io.popen", "package.loadlib", "package.cpath", "os.exit", "os.tmpname",
                             "debug.setmetatable", "debug.setfenv", "debug.getregistry"})
        EXPECT_EQ(eval(std::string("type(") + name + ")"), "nil") << name;
    // So a script cannot give a userdata another class's metatable, which the binder would trust.
    EXPECT_FALSE(run("setmetatable(test_getMaterial(), TestSprite)"));
    // setmetatable checks that its first argument is a table, so the userdata is turned down
    // whatever the second argument is.
    EXPECT_THAT(errors().back(), HasSubstr("bad argument #1 to 'setmetatable' (table expected, got userdata)"));
    errors().clear();
    // The length and the comparison are joined into one text, "2true". Stock Lua 5.1 has four
    // loaders, two of which look for native libraries; here two remain, and the first is the same
    // function as zev_loadfile.
    EXPECT_EQ(eval("#package.loaders .. tostring(package.loaders[1] == zev_loadfile)"), "2true");
    // Modules installed on this machine as native libraries are not reachable.
    for (const char* module : {"lfs", "socket.core", "bit32"}) {
        // Clearing in each round makes the count of exactly one error below belong to this module
        // alone. bit32 is in the list although scripts do have it as a global: require still does
        // not find it under that name.
        errors().clear();
        logCapture.start();
        EXPECT_FALSE(run(std::string("require('") + module + "')")) << module;
        logCapture.take();
        ASSERT_EQ(errors().size(), 1u) << module;
        EXPECT_THAT(errors()[0], HasSubstr(std::string("module '") + module + "' not found"));
    }
    // require records what it loads in package.loaded, so nil here shows that the failed call left
    // no module behind.
    EXPECT_EQ(eval("type(package.loaded.lfs)"), "nil");
    // The safe functions keep nothing of the library's own ones a script could dig out.
    EXPECT_EQ(eval("select('#', debug.getupvalue(io.open, 1))"), "0");
    // debug.getupvalue returns no values when it has no upvalue to show, which select('#') counts
    // as 0. An upvalue that it did show would count as 2, its name and its value.
    EXPECT_EQ(eval("select('#', debug.getupvalue(dofile, 1))"), "0");
}

// The libraries' private state (the io library's environment with its default files and closer, C closures'
// upvalues, C frames' stack slots, the hooks) and the process environment are out of a script's reach.
TEST_F(LuaSafetyTest, NoRouteToNativePrivateStateOrTheProcessEnvironment) {
    // The names under package.loaded are a second way to the same libraries: taking a function out
    // of a global table alone would leave it there if that table were a different one.
    for (const char* name : {"debug.getfenv", "debug.setupvalue", "debug.getlocal", "debug.setlocal", "debug.sethook",
                             "debug.gethook", "debug.getmetatable", "debug.debug", "os.getenv",
                             "package.loaded.debug.getfenv", "package.loaded.os.getenv"})
        EXPECT_EQ(eval(std::string("type(") + name + ")"), "nil") << name;
    // Each chunk stops with an error at the debug function that is nil, so the statements after it
    // never run. In the sort, the error is raised inside the comparator and comes out through
    // table.sort.
    const char* attacks[] = {
        "local e = debug.getfenv(io.write) e[2] = test_getSprite() io.write('x')",
        "debug.getfenv(io.close).__close = function() end",
        "local it = io.lines('scripts/module.lua') debug.setupvalue(it, 1, test_getSprite()) it()",
        "local w = coroutine.wrap(function() end) debug.setupvalue(w, 1, 1) w()",
        "table.sort({3, 2, 1}, function() debug.setlocal(2, 1, 1) return false end)",
        "debug.sethook()",
    };
    // The chunk that calls io.lines needs this file to exist; otherwise it would fail on opening
    // it, before reaching the debug call, and with another message.
    writeData("scripts/module.lua", "return 1\n");
    for (const char* attack : attacks) {
        expectOneError(attack, "attempt to call field");
    }
    // What a script may see: its globals as the environment of any C function, no C upvalue, its own upvalues.
    EXPECT_EQ(eval("getfenv(io.write) == _G"), "true");
    // coroutine.wrap returns a C function that keeps its coroutine as an upvalue, so the count of
    // 0 shows that the upvalue is hidden, not that there is none.
    EXPECT_EQ(eval("select('#', debug.getupvalue(coroutine.wrap(function() end), 1))"), "0");
    // The outer function is called at once and returns the inner one, whose only upvalue is up.
    // getupvalue gives 'up' and 7, and select(2, ...) keeps the 7.
    EXPECT_EQ(eval("select(2, debug.getupvalue((function() local up = 7 return function() return up end end)(), 1))"),
              "7");
    // Level 1 is the caller of getinfo, here the evaluated chunk itself. A replacement that
    // counted its own frame would answer for the wrong function and not say "main".
    EXPECT_EQ(eval("debug.getinfo(1, 'S').what"), "main");
    // The io library still writes through its own default output.
    ASSERT_TRUE(run("io.output(DOCS .. '/out.txt') io.write('kept') io.output():close() io.output(io.stdout)"));
    // The script closed the file before this read, so buffered text is on disk. It also set the
    // default output back to io.stdout, since io.write on a closed default file raises an error.
    EXPECT_EQ(storage->readFile(file::stDocuments, "out.txt"), "kept");
}

// A finalizer would run with the hooks off, out of reach of the instruction limit: scripts can set none. The
// class tables and the files' methods stay theirs to read and extend.
TEST_F(LuaSafetyTest, ScriptsSetNoFinalizer) {
    // In Lua 5.1 newproxy is how a script makes a userdata with a metatable of its own, and only
    // userdata have finalizers there; a __gc in a table's metatable is ignored.
    EXPECT_EQ(eval("type(newproxy)"), "nil");
    // Tries __gc through a class table, a value's metatable and a file's metatable, then drops ten
    // objects of each kind. A full collection runs the finalizers of what it finds dead and leaves
    // the memory to the next one, hence two. Any call of finalize would raise the count above 0.
    ASSERT_TRUE(run(R"(
        finalized = 0
        local function finalize() finalized = finalized + 1 end
        TestSprite.__gc = finalize
        getmetatable(test_makeValue(1)).__gc = finalize
        local file = assert(io.open(DOCS .. '/f.txt', 'w'))
        getmetatable(file).__gc = finalize
        file:close()
        for i = 1, 10 do test_getSprite() test_makeValue(i) io.open(DOCS .. '/f.txt') end
        collectgarbage()
        collectgarbage()
    )"));
    EXPECT_EQ(eval("finalized"), "0");
    // In the stock library a file's metatable is its own __index, so this expression would give
    // that table. Here the lookup through a file yields nil, while getmetatable still shows the
    // methods.
    EXPECT_EQ(eval("io.stdout.__index"), "nil");
    // rawequal compares without any __eq, so this proves that scripts get the class table itself.
    // That is what lets the method added below work on sprites.
    EXPECT_EQ(eval("rawequal(getmetatable(test_getSprite()), TestSprite) and TestSprite.__index == TestSprite"),
              "true");
    EXPECT_EQ(eval("type(getmetatable(io.stdout).write)"), "function");
    // The method is found through the class table by a sprite fetched afterwards. The 0 is twice
    // the 0 that getValue() gives for it.
    ASSERT_TRUE(run("function TestSprite:twice() return 2 * self:getValue() end"));
    EXPECT_EQ(eval("test_getSprite():twice()"), "0");
    // Tears the state down while the script's __gc assignments are still in place, so that objects
    // which outlived the collections are covered too.
    luaZev::destroy();
}

// Scripts read no standard input: the client would wait on it.
TEST_F(LuaSafetyTest, NoStandardInput) {
    EXPECT_EQ(eval("type(io.stdin)"), "nil");
    // A default input still exists, but closed. io.read names it as the standard input, while
    // io.lines and a method called on the handle report a closed file. In each case the script
    // gets an error at once and does not wait.
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"io.read()", "standard input file is closed"},
        {"io.read('*a')", "standard input file is closed"},
        {"io.lines()()", "attempt to use a closed file"},
        {"io.input():read()", "attempt to use a closed file"},
    };
    for (const Case& c : cases) expectOneError(c.call, c.error);
    // A script may still make a file its default input. The function around the calls lets the
    // file be closed before the line is returned, as eval takes a single expression.
    storage->writeFile(file::stDocuments, "in.txt", "line");
    EXPECT_EQ(eval("(function() io.input(DOCS .. '/in.txt') local l = io.read() io.input():close() return l end)()"),
              "line");
}

// What the scripts' files take in a storage root is bounded; a file they rewrite or remove gives its bytes back.
TEST_F(LuaSafetyTest, ScriptWritesHaveAQuotaPerStorageRoot) {
    // The quota is 16 chunks of 65536 bytes, so fill() writes 16 and is refused the 17th. Its own
    // bound of 4194304 bytes ends the loop even if nothing refuses. A refused write returns a
    // false result and a message, which ends the loop and becomes the second result.
    settings::set(settings::siScriptWriteLimit, "1048576");
    logCapture.start();
    ASSERT_TRUE(run(R"(
        chunk = string.rep('x', 65536)
        function fill(path)
            local file = assert(io.open(DOCS .. '/' .. path, 'w'))
            local written, ok, message = 0, true, nil
            while ok and written < 4194304 do
                ok, message = file:write(chunk)
                if ok then written = written + #chunk end
            end
            file:close()
            return written, message
        end
        first, refusal = fill('big.bin')
    )"));
    std::string log = logCapture.take();
    // Reaching the quota exactly is allowed. The refused chunk is neither counted nor partly
    // written, so the count kept by the script and the size on disk agree.
    EXPECT_EQ(eval("first"), "1048576");
    EXPECT_EQ(eval("refusal"), "write refused: the scripts' files have reached their quota");
    EXPECT_EQ(storage->readFile(file::stDocuments, "big.bin").size(), 1048576u);
    EXPECT_THAT(log, HasSubstr("Script write refused: 65536 bytes to 'big.bin' would take the scripts' files in "
                               "Documents past their quota of 1048576 bytes (1048576 taken)"));
    // Equal first and last positions mean a single occurrence; the check before it has already
    // ruled out none at all.
    EXPECT_EQ(log.find("Script write refused"), log.rfind("Script write refused")) << "logged once";

    // Every way of writing counts: the default output, a second file.
    EXPECT_EQ(eval("select(2, io.output(DOCS .. '/out.txt'):write('x'))"),
              "write refused: the scripts' files have reached their quota");
    ASSERT_TRUE(run("io.output():close() io.output(io.stdout)"));
    // With the quota used up a file can still be opened; it is the write that fails, and select(2,
    // ...) picks its message.
    EXPECT_EQ(eval("select(2, io.open(DOCS .. '/second.bin', 'a'):write('x'))"),
              "write refused: the scripts' files have reached their quota");
    // Other roots have their own quota.
    EXPECT_EQ(eval("assert(io.open(CACHE .. '/small.txt', 'w')):write('x')"), "true");

    // Rewriting the file gives its bytes back; so does removing it.
    EXPECT_EQ(eval("fill('big.bin')"), "1048576");
    // Removing big.bin frees its bytes and small.txt then takes one. That leaves 1048575, so the
    // next fill() gets 15 whole chunks, 983040 bytes, and the 16th would go one byte over.
    ASSERT_TRUE(run("assert(os.remove(DOCS .. '/big.bin')) assert(io.open(DOCS .. '/small.txt', 'w')):write('x')"));
    EXPECT_EQ(eval("fill('other.bin')"), std::to_string(1048576 - 65536));
    settings::set(settings::siScriptWriteLimit, nullptr);
}

// A rename gives back the bytes of the file it replaces and carries a file's bytes to another root; what the
// scripts write to the standard output and error has a quota of its own.
TEST_F(LuaSafetyTest, RenamesAndTheStandardOutputCountTowardTheQuota) {
    // With 1024 bytes per root the cases below can be followed by hand. put() closes its file in
    // either case and returns one text, so two results can be joined in an expression.
    settings::set(settings::siScriptWriteLimit, "1024");
    logCapture.start();
    ASSERT_TRUE(run(R"(
        function put(path, bytes)
            local file = assert(io.open(path, 'w'))
            local ok, message = file:write(string.rep('x', bytes))
            file:close()
            return ok and 'written' or message
        end
    )"));
    // Order matters, as each case starts from the totals the last one left. DOCS holds 600 + 400 =
    // 1000; renaming a over b leaves 600, and c makes 1000. Renaming b to itself frees nothing, so
    // 25 more would make 1025. Moving b to CACHE leaves 400 in DOCS, and d makes 1000. CACHE then
    // holds 600, so neither 500 more nor the 600 of d fit. The streams share one total: 1000 + 24
    // fills it, and a single byte to either is refused.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"put(DOCS .. '/a.bin', 600) .. put(DOCS .. '/b.bin', 400)", "writtenwritten"},
        {"assert(os.rename(DOCS .. '/a.bin', DOCS .. '/b.bin')) and put(DOCS .. '/c.bin', 400)", "written"},
        {"assert(os.rename(DOCS .. '/b.bin', DOCS .. '/b.bin')) and put(DOCS .. '/d.bin', 25)",
         "write refused: the scripts' files have reached their quota"},
        {"assert(os.rename(DOCS .. '/b.bin', CACHE .. '/b.bin')) and put(DOCS .. '/d.bin', 600)", "written"},
        {"put(CACHE .. '/e.bin', 500)", "write refused: the scripts' files have reached their quota"},
        {"select(2, os.rename(DOCS .. '/d.bin', CACHE .. '/d.bin'))",
         "rename refused: the scripts' files have reached their quota"},
        {"io.stdout:write(string.rep(' ', 1000)) and io.write(string.rep(' ', 24)) and 'written'", "written"},
        {"select(2, io.write(' '))", "write refused: the scripts' output has reached its quota"},
        {"select(2, io.stderr:write(' '))", "write refused: the scripts' output has reached its quota"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(std::filesystem::exists(storage->root() / "docs" / "d.bin")) << "a refused rename moves nothing";
    EXPECT_THAT(logCapture.take(), HasSubstr("Script write refused: 1 bytes to 'io.stdout' would take the scripts' "
                                             "files in the standard streams past their quota of 1024 bytes (1024 "
                                             "taken)"));
    settings::set(settings::siScriptWriteLimit, nullptr);
}

// A refusal may come as a false result with a message, as from io.open, or as a raised error, as
// from io.lines; both are accepted, but each must also leave a log line.
TEST_F(LuaSafetyTest, PathsOutsideTheStorageRootsAreRefused) {
    // The log is expected to name the path just as the script gave it, with any '..' still in it.
    // For a rename it is the side that was refused, which may be the target.
    struct Case {
        std::string call;     // must give a falsy first result or raise an error
        std::string refused;  // the path named in the refusal log line
    } cases[] = {
        {"io.open(OUTSIDE .. '/secret.txt')", mOutside.string() + "/secret.txt"},
        {"io.open(DATA .. '/../outside/secret.txt')", mDataDir.string() + "/../outside/secret.txt"},
        {"io.open('../outside/secret.txt')", "../outside/secret.txt"},
        {"io.open('/etc/passwd')", "/etc/passwd"},
        {"io.open(DOCS .. '/../outside/new.txt', 'w')", (storage->root() / "docs").string() + "/../outside/new.txt"},
        {"io.lines(OUTSIDE .. '/secret.txt')", mOutside.string() + "/secret.txt"},
        {"io.input(OUTSIDE .. '/secret.txt')", mOutside.string() + "/secret.txt"},
        {"io.output(OUTSIDE .. '/written.txt')", mOutside.string() + "/written.txt"},
        {"dofile(OUTSIDE .. '/evil.lua')", mOutside.string() + "/evil.lua"},
        {"loadfile(OUTSIDE .. '/evil.lua')", mOutside.string() + "/evil.lua"},
        {"loadfile('../outside/evil.lua')", "../outside/evil.lua"},
        {"os.remove(OUTSIDE .. '/secret.txt')", mOutside.string() + "/secret.txt"},
        {"os.rename(OUTSIDE .. '/secret.txt', DOCS .. '/stolen.txt')", mOutside.string() + "/secret.txt"},
        {"os.rename(DOCS .. '/a.txt', OUTSIDE .. '/planted.txt')", mOutside.string() + "/planted.txt"},
        // The data storage is read-only.
        {"io.open('scripts/new.lua', 'w')", "scripts/new.lua"},
        {"io.open(DATA .. '/scripts/new.lua', 'a+')", mDataDir.string() + "/scripts/new.lua"},
    };
    // The source of the last rename has to exist, so that the refusal is about its target. The
    // file must still be there after the loop.
    storage->writeFile(file::stDocuments, "a.txt", "a");
    for (const Case& c : cases) {
        errors().clear();
        logCapture.start();
        // If the access were allowed, assert would raise 'allowed', which fails the check for
        // "access refused" in the other branch. The global refusal is read only when the chunk
        // ran, because otherwise it still holds the message of an earlier case.
        const bool ran = run("local ok, message = " + c.call + " assert(not ok, 'allowed') refusal = message");
        const std::string log = logCapture.take();
        EXPECT_THAT(log, HasSubstr("Script file access refused: '" + c.refused + "'")) << c.call;
        if (ran)
            EXPECT_THAT(eval("refusal"), HasSubstr("access refused")) << c.call;
        else
            EXPECT_THAT(errors().at(0), HasSubstr("access refused")) << c.call;
    }
    // Messages alone would not show that nothing happened, so the effects are checked too: the
    // secret was neither moved nor changed, no file appeared outside, and evil.lua never ran.
    EXPECT_EQ(support::slurp(mOutside / "secret.txt"), "secret");
    EXPECT_FALSE(std::filesystem::exists(mOutside / "written.txt"));
    EXPECT_FALSE(std::filesystem::exists(mOutside / "planted.txt"));
    EXPECT_TRUE(storage->fileExists(file::stDocuments, "a.txt"));
    EXPECT_EQ(eval("evilRan"), "nil");

    // Scripts are not read from the standard input either.
    EXPECT_FALSE(run("dofile()"));
    // Without a name the stock dofile and loadfile read the standard input. loadfile reports its
    // refusal as a second result, whereas dofile raises an error.
    EXPECT_EQ(eval("select(2, loadfile())"), "reading scripts from the standard input is refused");
    // A malformed mode is an argument error and is raised, unlike a refused path, for which
    // io.open returns a message.
    EXPECT_FALSE(run("io.open('scripts/module.lua', 'rw')"));
    EXPECT_THAT(errors().back(), HasSubstr("bad argument #2 to 'open' (invalid mode)"));
}

TEST_F(LuaSafetyTest, FilesInsideTheStorageRootsWork) {
    // `... or 'module'` keeps only the first argument, so the chunk returns 'module', 2 when
    // called with none and 'given', 2 when called with 'given'.
    writeData("scripts/module.lua", "return ...  or 'module', 2");
    // Each default file is closed before the next step: out.txt is removed at the end, and the
    // default output has to be back on io.stdout by then. io.lines drops the line ends, while '*a'
    // keeps them.
    ASSERT_TRUE(run(R"(
        local f = assert(io.open(DOCS .. '/notes.txt', 'w'))
        f:write('first\nsecond\n')
        f:close()
        lines = {}
        for line in io.lines(DOCS .. '/notes.txt') do lines[#lines + 1] = line end
        io.input(DOCS .. '/notes.txt')
        whole = io.read('*a')
        io.input():close()
        io.output(DOCS .. '/out.txt')
        io.write('via default output')
        io.output():close()
        io.output(io.stdout)
        readData = assert(io.open('scripts/module.lua')):read('*a')
        assert(os.rename(DOCS .. '/notes.txt', DOCS .. '/moved.txt'))
        assert(os.remove(DOCS .. '/out.txt'))
    )"));
    EXPECT_EQ(eval("table.concat(lines, ',')"), "first,second");
    EXPECT_EQ(eval("whole"), "first\nsecond\n");
    EXPECT_EQ(eval("readData"), "return ...  or 'module', 2");
    EXPECT_EQ(storage->readFile(file::stDocuments, "moved.txt"), "first\nsecond\n");
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "out.txt"));
    EXPECT_FALSE(storage->fileExists(file::stDocuments, "notes.txt"));

    // Scripts run from the data storage (relative or full paths) through the file module.
    EXPECT_EQ(eval("select('#', dofile('scripts/module.lua'))"), "2");
    EXPECT_EQ(eval("loadfile(DATA .. '/scripts/module.lua')('given')"), "given");
    EXPECT_EQ(eval("select(2, loadfile('scripts/missing.lua'))"), "cannot open scripts/missing.lua");
    // A file missing inside a root is not a refusal: the script gets the system's own text after
    // the full path, as from the stock library.
    EXPECT_EQ(eval("select(2, io.open(DOCS .. '/missing.txt'))"),
              (storage->root() / "docs").string() + "/missing.txt: No such file or directory");
    // The iterator of io.lines closes its file at the end.
    ASSERT_TRUE(run("iter = io.lines('scripts/module.lua') iter()"));
    // The file has one line, taken by the first iter(). This call meets the end, closes the file
    // and returns nothing, so a further call raises an error.
    EXPECT_EQ(eval("select('#', iter())"), "0");
    EXPECT_FALSE(run("iter()"));
    EXPECT_THAT(errors().back(), HasSubstr("file is already closed"));
}

// "\27Lua" is the signature by which Lua tells a precompiled chunk from source text, so these
// bytes are enough to be recognised as one.
TEST_F(LuaSafetyTest, PrecompiledChunksAreRefused) {
    // A chunk as the library's dump starts (string.dump itself is not the scripts').
    ASSERT_TRUE(run("dumped = '\\27LuaQ\\0\\1\\4\\8\\4\\8\\0' .. string.rep('\\0', 24)"));
    // The chunk contains zero bytes, so it is copied by its length and not as a C string. The
    // bytes belong to Lua, hence the pop only after the copy.
    lua_getglobal(L(), "dumped");
    size_t size = 0;
    const char* bytes = lua_tolstring(L(), -1, &size);
    writeData("scripts/compiled.lua", std::string(bytes, size));
    lua_pop(L(), 1);

    EXPECT_EQ(eval("select(2, loadstring(dumped))"), "precompiled chunks are refused");
    // The reader hands over the chunk once and clears the global, so its next call returns nil,
    // the end of input. This has to follow the loadstring check, which still needs dumped.
    EXPECT_EQ(eval("select(2, load(function() local d = dumped dumped = nil return d end))"),
              "precompiled chunks are refused");
    // Three ways of loading the same file are captured together: loadfile returns a message,
    // loadScript returns false and require raises an error. The message from loadfile is general;
    // the reason is looked for in the log.
    logCapture.start();
    EXPECT_EQ(eval("select(2, loadfile('scripts/compiled.lua'))"), "cannot load scripts/compiled.lua");
    EXPECT_FALSE(luaZev::loadScript("scripts/compiled.lua", file::stData));
    EXPECT_FALSE(run("require('compiled')"));
    EXPECT_THAT(logCapture.take(), HasSubstr("Lua script 'compiled' is precompiled; only source text is loaded\n"));

    // Source text still loads, whole or in pieces.
    EXPECT_EQ(eval("loadstring('return 1 + 2', 'sum')()"), "3");
    // The empty first piece must not end the chunk, although the stock Lua 5.1 reader takes it as
    // the end. The string "joined" is split across two pieces, and the fifth call returns nil to
    // finish.
    ASSERT_TRUE(run("pieces = {'', 'return ', '\"jo', 'ined\"'} local i = 0 "
                    "joined = load(function() i = i + 1 return pieces[i] end)()"));
    EXPECT_EQ(eval("joined"), "joined");
    EXPECT_EQ(eval("select(2, loadstring('return +'))"), "[string \"return +\"]:1: unexpected symbol near '+'");
}

TEST_F(LuaSafetyTest, EverythingElseOfTheStandardLibrariesStays) {
    // Each entry is a text or a number because table.concat takes nothing else, hence the tostring
    // around booleans. Some can be worked out by hand: 0xF0F0 and 0xFF00 share 0xF000, which is
    // 61440; 256 shifted right by 4 is 16; floor rounds -2.5 down to -3; and 86400 seconds is one
    // day after the epoch, in UTC because of the '!'.
    ASSERT_TRUE(run(R"(
        local t = {}
        for word in string.gmatch('one two three', '%a+') do table.insert(t, word:upper()) end
        table.sort(t)
        results = {
            table.concat(t, ','),
            string.format('%05.1f|%x|%q', math.pi, 255, 'a"b'),
            tostring(math.floor(-2.5)) .. ',' .. tostring(math.max(3, 9, 4)) .. ',' .. tostring(math.huge > 0),
            tostring(bit32.band(0xF0F0, 0xFF00)) .. ',' .. tostring(bit32.rshift(256, 4)),
            tostring(type(os.time()) == 'number' and type(os.clock()) == 'number'),
            os.date('!%Y-%m-%d', 86400),
            select(2, coroutine.resume(coroutine.create(function(a) return a * 2 end), 21)),
            tostring(pcall(error, 'x') == false),
            tostring(loadstring('return 1 + 1')()),
            string.rep('ab', 3),
            type(os.date) .. type(io.write) .. type(io.type) .. type(debug.traceback) .. type(require) ..
                type(debug.getinfo),
        }
    )"));
    EXPECT_EQ(eval("table.concat(results, ' ; ')"),
              "ONE,THREE,TWO ; 003.1|ff|\"a\\\"b\" ; -3,9,true ; 61440,16 ; true ; 1970-01-02 ; 42 ; true ; 2 ; "
              "ababab ; functionfunctionfunctionfunctionfunctionfunction");
    EXPECT_TRUE(errors().empty());
}

}  // namespace
