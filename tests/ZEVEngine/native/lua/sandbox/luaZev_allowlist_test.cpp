// A script's libraries hold what the allowlist names and nothing else, and a hostile script ends at its limit or
// with a checked argument's error instead of taking the client.

#include <gmock/gmock.h>

#include <lua.hpp>

extern "C" {
#include <lua-bit32.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/sandbox/luaZevAllowlist.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/lua/sandbox/luaZevSafeLibs.h"
#include "tests/support/lua/lua_fixture.h"

using ::testing::HasSubstr;
using luaAllowlist::Rule;

namespace {

// "library.name" of every field of the library tables (the globals as "_G", open files' methods as "file").
std::vector<std::string> namesOf(lua_State* L) {
    // The walk is done in Lua, one level deep: string.rep gives "_G.string" and "string.rep". _G
    // is kept out of the libraries, or its fields would be listed twice. The names are sorted
    // because pairs has no fixed order and the callers compare whole vectors.
    const char* list = R"(
        local names = {}
        local libraries = {}
        for name, value in pairs(_G) do
            names[#names + 1] = '_G.' .. name
            if type(value) == 'table' and name ~= '_G' then libraries[name] = value end
        end
        libraries.file = getmetatable(io.stdout)
        for library, fields in pairs(libraries) do
            for name in pairs(fields) do
                if library ~= 'file' or not name:find('^__') then names[#names + 1] = library .. '.' .. name end
            end
        end
        table.sort(names)
        return table.concat(names, ' ')
    )";
    std::vector<std::string> names;
    if (luaL_dostring(L, list) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        return names;
    }
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    // Splits at single spaces. With "a.b c.d" the passes take 0 to 3 and 4 to 7; the last name has
    // no space after it, so end becomes the size, and start = 8 ends the loop.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        names.push_back(text.substr(start, end - start));
    }
    return names;
}

// Gives the rows in the form and order of namesOf, so that the two can be compared directly.
// Nothing removes duplicates: a name with two rows makes the comparison fail.
std::vector<std::string> rowNames(bool allowedOnly) {
    std::vector<std::string> names;
    for (const luaAllowlist::Row& row : luaAllowlist::rows()) {
        if (!allowedOnly || row.rule != Rule::kAbsent) names.push_back(std::string(row.library) + "." + row.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class LuaAllowlistTest : public LuaFixture {
protected:
    // The base closes the state first, so whatever runs while it closes still sees the limits the
    // test has set.
    void TearDown() override {
        LuaFixture::TearDown();
        settings::set(settings::siScriptInstructionLimit, nullptr);
        settings::set(settings::siScriptWriteLimit, nullptr);
    }
};

// The rows name every field the libraries of this build open, each with its reason; a fresh state holds exactly the
// kept and checked ones.
TEST_F(LuaAllowlistTest, AFreshStateHoldsExactlyTheAllowedNames) {
    for (const luaAllowlist::Row& row : luaAllowlist::rows()) {
        EXPECT_TRUE(row.reason && *row.reason) << row.library << "." << row.name;
        // A replacement function must be there exactly when the rule is kChecked. A row named
        // "loaders" is the exception: the right side is false for it, so it must have none
        // whatever its rule.
        EXPECT_EQ(row.checked != nullptr, row.rule == Rule::kChecked && std::string(row.name) != "loaders")
            << row.library << "." << row.name;
    }

    // The reference is a stock state with every standard library. luaL_openlibs does not know
    // bit32, so it is opened by hand. A field that a library gains fails this comparison until it
    // has a row.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_pushcfunction(plain, luaopen_bit32);
    lua_pushliteral(plain, "bit32");
    lua_call(plain, 1, 1);
    lua_setglobal(plain, "bit32");
    EXPECT_EQ(namesOf(plain), rowNames(false));
    lua_close(plain);

    // Only the safe libraries are opened here, without the rest of what create() sets up, so the
    // names can be compared for equality in both directions.
    lua_State* L = luaLimits::newState();
    luaOpenSafeLibs(L);
    EXPECT_EQ(namesOf(L), rowNames(true));
    luaLimits::closeState(L);

    create();
    for (const luaAllowlist::Row& row : luaAllowlist::rows()) {
        if (row.rule != Rule::kAbsent) continue;
        // "file" is no global: the methods of open files are reached through the metatable that
        // they share.
        const std::string library = std::strcmp(row.library, "file") == 0 ? "getmetatable(io.stdout)" : row.library;
        // eval gives an empty string when the expression fails, so "nil" also shows that the
        // lookup itself worked.
        EXPECT_EQ(eval("type(" + library + "['" + row.name + "'])"), "nil") << row.library << "." << row.name;
        // package.loaded holds a second reference to each library. Cleaning only the global would
        // leave the removed function within reach through this one.
        if (std::strcmp(row.library, "_G") != 0 && std::strcmp(row.library, "file") != 0)
            EXPECT_EQ(eval("type(package.loaded." + library + "['" + row.name + "'])"), "nil") << row.name;
    }
    // What the game's scripts use stays, and the strings' methods are the checked ones.
    EXPECT_EQ(eval("('ab'):rep(2) .. #package.loaders .. select(2, ('x'):gsub('x', 'y'))"), "abab21");
    // Method calls on strings go through the metatable's __index. It must be the very table that
    // the global string names, or text:upper() could reach another function than string.upper.
    EXPECT_EQ(eval("rawequal(('').upper, string.upper) and rawequal(getmetatable('').__index, string)"), "true");
}

struct HostileCase {
    const char* script;
    const char* error;
};

// Each ends with its error in the error callback, within the call's instruction limit, and the state goes on.
TEST_F(LuaAllowlistTest, HostileScriptsEndCleanly) {
    settings::set(settings::siScriptInstructionLimit, "1000000");
    create();
    // The sizes make one native call costly: a front insert moves 10000 elements, a copy of text
    // takes 100000 bytes, and heap gives the collector tables to visit. This run is under the
    // instruction limit as well, so its loops have to stay small.
    ASSERT_TRUE(run("big = {} for i = 1, 10000 do big[i] = 'x' end "
                    "text = string.rep('x', 100000) "
                    "heap = {} for i = 1, 10000 do heap[i] = {i} end"));
    // 20 MB made outside a call, as a page could be given it.
    const std::string huge(20 << 20, 'x');
    lua_pushlstring(L(), huge.data(), huge.size());
    lua_setglobal(L(), "huge");
    const char* kLimit = "ran past its limit of 1000000 instructions";
    // The first cases try the edges of int: -2^31 still fits and fails on the count of results,
    // while -2^31 - 1, NaN and infinity are refused as numbers. A round of the loops is only a
    // handful of instructions, so without counting the native work they would run very long before
    // the limit. The last ones call removed names, which fail as calls of nil.
    const HostileCase cases[] = {
        {"unpack({}, 0, 2^31 - 1)", "too many results to unpack"},
        {"unpack({}, -1, 2^31 - 1)", "too many results to unpack"},
        {"unpack({}, -2^31, 2^31 - 1)", "too many results to unpack"},
        {"unpack({}, -2^31 - 1)", "bad argument #2 to 'unpack' (number out of range)"},
        {"unpack({}, 1, 0/0)", "bad argument #3 to 'unpack' (number out of range)"},
        {"unpack({}, 1, math.huge)", "bad argument #3 to 'unpack' (number out of range)"},
        {"table.insert({}, -2^31, 1)", "bad argument #2 to 'insert' (position out of bounds)"},
        {"table.insert({}, 0/0, 1)", "bad argument #2 to 'insert' (number out of range)"},
        {"while true do table.insert(big, 1, 'y') end", kLimit},
        {"while true do table.remove(big, 1) end", kLimit},
        {"while true do local s = string.rep('x', 1e7) end", kLimit},
        {"string.rep('x', 2^40)", kLimit},
        {"while true do local s = huge:upper() end", kLimit},
        {"while true do local s = text:upper() end", kLimit},
        {"while true do local s = text:lower() end", kLimit},
        {"while true do local s = text:reverse() end", kLimit},
        {"while true do local s = text:sub(2) end", kLimit},
        {"while true do local s = string.format('%s%s', text, text) end", kLimit},
        {"while true do local s = table.concat(big) end", kLimit},
        {"while true do local s = text:gsub('x', 'y') end", kLimit},
        {"while true do local s = text:find('y', 1, true) end", kLimit},
        {"while true do local s = text:find('y') end", kLimit},
        {"while true do local n = tonumber(text) end", kLimit},
        {"while true do local n = table.maxn(big) end", kLimit},
        {"while true do local n = select('#', unpack(big, 1, 5000)) end", kLimit},
        {"while true do collectgarbage() end", kLimit},
        {"while true do collectgarbage('step', 2^40) end", kLimit},
        {"while true do loadstring(text) end", kLimit},
        {"local i = 0 while true do i = i + 1 local s = text .. i end", kLimit},
        {"collectgarbage('stop')", "bad argument #1 to 'collectgarbage' (invalid option 'stop')"},
        {"collectgarbage('setpause', 1)", "bad argument #1 to 'collectgarbage' (invalid option 'setpause')"},
        {"setfenv(0, {})", "bad argument #1 to 'setfenv' (the thread's globals are not for scripts to replace)"},
        {"io.tmpfile()", "attempt to call field 'tmpfile' (a nil value)"},
        {"string.dump(print)", "attempt to call field 'dump' (a nil value)"},
        {"table.foreach(big, rawequal)", "attempt to call field 'foreach' (a nil value)"},
        {"os.setlocale('C')", "attempt to call field 'setlocale' (a nil value)"},
    };
    // All cases share one state, so each also shows that the one before left it usable. The sum
    // checked afterwards, 122100, is 10000 + 100000 + 100 + 2000 + 10000, so it needs the insert
    // and remove loops to have left big with the 10000 elements it began with.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.script);
        expectOneError(c.script, c.error);
    }
    // Work within the limit runs whole.
    EXPECT_EQ(eval("#table.concat(big) + #text:upper() + select('#', unpack(big, 1, 100)) + "
                   "#string.rep('ab', 1000) + table.maxn(big)"),
              "122100");
    // Inserting 1 to 10 at the front gives 10 down to 1; the remove drops the 10, and 'm' goes in
    // third, after 9 and 8.
    EXPECT_EQ(eval("(function() local t = {} for i = 1, 10 do table.insert(t, 1, i) end "
                   "table.remove(t, 1) table.insert(t, 3, 'm') return table.concat(t, ',') end)()"),
              "9,8,m,7,6,5,4,3,2,1");
    // Indices -1, 0 and 1 give nil, nil and 1; select('#') counts the nils too.
    EXPECT_EQ(eval("select('#', unpack({1, 2, 3}, -1, 1))"), "3");
    ASSERT_TRUE(run("huge = nil"));
    // The program frees the 20 MB itself, outside the instruction limit that the script's own
    // collection below has to keep.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(eval("collectgarbage('count') > 0 and collectgarbage() == 0"), "true");
}

// What a file takes counts, holes included; what a file gives back is what was counted for it.
TEST_F(LuaAllowlistTest, TheWriteQuotaCountsWhatFilesTake) {
    settings::set(settings::siScriptWriteLimit, "1048576");
    create();
    lua_pushstring(L(), (storage->root() / "docs").c_str());
    lua_setglobal(L(), "DOCS");
    // The program's file is as large as the whole quota. The scripts can still write afterwards
    // only if it is not counted against them.
    storage->writeFile(file::stDocuments, "theirs.bin", std::string(1048576, 'o'));
    // Opening with 'w' empties the file, and one byte written after the seek makes it at + 1 bytes
    // long, nearly all of it a hole. A refused write returns nil and a message instead of raising
    // an error, so the file is closed in both cases.
    ASSERT_TRUE(run(R"(
        function sparse(name, at)
            local file = assert(io.open(DOCS .. '/' .. name, 'w'))
            file:seek('set', at)
            local ok, message = file:write('x')
            file:close()
            return ok and 'written' or message
        end
    )"));
    const char* kRefused = "write refused: the scripts' files have reached their quota";
    // The order matters, since each case builds on the files left by the earlier ones. Each
    // rewrite of a.bin gives back its 700001 bytes before taking them again. b.bin would bring the
    // total to 1400002, past 1048576. With theirs.bin it would be 700001 + 400001 = 1100002, which
    // would fit if emptying that file gave back its size. Removing a.bin makes room for b.bin.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"sparse('huge.bin', 2^31 - 2)", kRefused},
        // Rounds of rewriting one sparse file fit; a second one does not.
        {"sparse('a.bin', 700000) .. sparse('a.bin', 700000) .. sparse('a.bin', 700000)", "writtenwrittenwritten"},
        {"sparse('b.bin', 700000)", kRefused},
        // A file the scripts did not write gives nothing back when they truncate it.
        {"sparse('theirs.bin', 400000)", kRefused},
        {"os.remove(DOCS .. '/a.bin') and sparse('b.bin', 700000)", "written"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    // file_size is a file's length with its holes, the same measure as the quota's, so the sum is
    // an independent check of the counting. theirs.bin is left out because the program made it.
    uintmax_t taken = 0;
    for (const auto& entry : std::filesystem::directory_iterator(storage->root() / "docs")) {
        if (entry.path().filename() != "theirs.bin") taken += entry.file_size();
    }
    EXPECT_LE(taken, 1048576u);
    EXPECT_EQ(eval("io.tmpfile"), "nil");
}

}  // namespace
