// What a script can reach of the program's native functions: a walk from inside the program's calls into the
// scripts (by name, by reference, a lookup's __index) and from inside the libraries' callbacks (handlers, comparators,
// replacements, coroutines, loaders) over the globals, tables, metatables, environments, upvalues and every stack
// level finds only functions scripts are meant to call, and each of them, called with odd arguments, answers or
// raises a script error.

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptFunctions.h"
#include "tests/support/lua/lua_fixture.h"

using ::testing::HasSubstr;

namespace {

// found: the native functions reached, in the order found; walkLevels() adds every stack level's function (and what
// it reaches) from where it is called.
constexpr const char* kWalker = R"(
found = {}
local seen = {}
local function walk(value, depth)
    local kind = type(value)
    if value == nil or seen[value] or depth == 0 then return end
    if kind == 'function' then
        seen[value] = true
        if debug.getinfo(value, 'S').what == 'C' then found[#found + 1] = value return end
        walk(getfenv(value), depth - 1)
        for i = 1, 255 do
            local name, up = debug.getupvalue(value, i)
            if name == nil then break end
            walk(up, depth - 1)
        end
        return
    end
    if kind ~= 'table' and kind ~= 'userdata' and kind ~= 'string' and kind ~= 'thread' then return end
    seen[value] = true
    if kind == 'table' then
        for k, v in next, value do walk(k, depth - 1) walk(v, depth - 1) end
    end
    if kind == 'thread' then
        for level = 0, 64 do
            local info = debug.getinfo(value, level, 'f')
            if not info then break end
            walk(info.func, depth - 1)
        end
    end
    walk(getmetatable(value), depth - 1)
end
function walkLevels()
    for level = 0, 200 do
        local info = debug.getinfo(level, 'f')
        if not info then break end
        walk(info.func, 4)
        walk(getfenv(level), 4)
    end
end
function walkAll()
    walk(_G, 12)
    walk('', 4)
    walk(coroutine.create(function() end), 4)
    walk(test_makeValue(1), 4)
    walk(io.stdout, 4)
    walkLevels()
    xpcall(error, walkLevels)
    xpcall(function() error({}) end, function(e) walkLevels() return e end)
    table.sort({3, 1, 2}, function(a, b) walkLevels() return a < b end)
    string.gsub('a', 'a', function() walkLevels() end)
    tostring(setmetatable({}, {__tostring = function() walkLevels() return '' end}))
    coroutine.wrap(function() walkLevels() coroutine.yield() end)()
    local co = coroutine.create(function() walkLevels() coroutine.yield() end)
    coroutine.resume(co)
    walk(co, 4)
    pcall(walkLevels)
    load(function() walkLevels() return nil end)
    require('reach_module')
end
object = {walk = function(self) walkAll() end}
probe = setmetatable({}, {__index = function() walkAll() return nil end})
)";

class LuaReachTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        writeData("scripts/reach_module.lua", "walkLevels() return true");
        create();
        luaLimits::startFrame();
        ASSERT_TRUE(run(kWalker));
    }

    // The natives found so far that scripts are not meant to call, by their address.
    std::vector<std::string> notForScripts() {
        std::vector<std::string> addresses;
        lua_getglobal(L(), "found");
        const int count = static_cast<int>(lua_objlen(L(), -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L(), -1, i);
            if (!luaScriptFunctions::isForScripts(L(), -1)) {
                char text[32];
                std::snprintf(text, sizeof(text), "%p", lua_topointer(L(), -1));
                addresses.push_back(text);
            }
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        return addresses;
    }
    int foundCount() { return std::stoi(eval("#found")); }
};

// From every way the program calls into the scripts, nothing reached is the program's own: the levels of its call
// trampolines and handlers show no function.
TEST_F(LuaReachTest, EveryNativeAScriptReachesIsOneForScripts) {
    callLuaProc(nullptr, "walkAll");
    lua_getglobal(L(), "object");
    const int ref = obtainLuaRef(L(), -1);
    lua_pop(L(), 1);
    callLuaObjProc(ref, "walk");
    EXPECT_FALSE(hasLuaProc("probe", "anything"));
    EXPECT_TRUE(errors().empty()) << errors()[0];
    // The libraries, the loaders and the test interface (its classes' methods and finalizers among them).
    EXPECT_GT(foundCount(), 150);
    EXPECT_THAT(notForScripts(), ::testing::IsEmpty());
    // The bottom level of a call from the program is native and gives no function.
    ASSERT_TRUE(run("function bottom() local n = 1 while debug.getinfo(n + 1, 'S') do n = n + 1 end "
                    "local info = debug.getinfo(n, 'Sf') bottomWhat, bottomFunc = info.what, type(info.func) end"));
    callLuaProc(nullptr, "bottom");
    EXPECT_EQ(eval("bottomWhat"), "C");
    EXPECT_EQ(eval("bottomFunc"), "nil");
    // A function the script holds is given back as it is.
    EXPECT_EQ(eval("debug.getinfo(print, 'f').func == print"), "true");
}

// Every native reached, called with odd arguments: each answers or raises a script error, and the state goes on.
TEST_F(LuaReachTest, EveryNativeReachedSurvivesOddArguments) {
    callLuaProc(nullptr, "walkAll");
    ASSERT_TRUE(errors().empty()) << errors()[0];
    ASSERT_TRUE(run(R"(
        local other = io.stdout
        local value = test_makeValue(2)
        local co = coroutine.create(function() end)
        local odd = {
            function() end, function() return nil end, function() return nil, nil end, function() return {} end,
            function() return {}, {} end, function() return 2^63 end, function() return -2^63 end,
            function() return 0/0 end, function() return 1/0, -1/0 end, function() return 1e308, -1e308, 0/0 end,
            function() return other end, function() return value end, function() return value, other end,
            function() return 'x', 'x' end, function() return '', 0/0 end, function() return {}, 2^63, 0/0 end,
            function() return -1, -2^31 end, function() return true, false end, function() return co end,
            function() return '%', 2^53, 'x' end,
        }
        answered, raised = 0, 0
        for _, f in ipairs(found) do
            -- What io.write gives the standard output counts toward a quota of the whole run.
            if f ~= coroutine.yield and f ~= io.write then
                for _, args in ipairs(odd) do
                    if pcall(f, args()) then answered = answered + 1 else raised = raised + 1 end
                end
            end
        end
    )"));
    EXPECT_GT(std::stoi(eval("answered + raised")), 150 * 20);
    EXPECT_EQ(eval("1 + 1"), "2");
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

// The trampolines check what they are given: a missing or odd name or reference is a script error, not a read of a
// field without a name.
TEST_F(LuaReachTest, TheCallTrampolinesCheckTheirArguments) {
    struct Case {
        bool byReference;
        const char* arguments;  // a chunk that gives the two
        const char* argument;
        const char* reason;
    } cases[] = {
        {false, "return nil, nil", "#2", "(string expected, got nil)"},
        {false, "return {}, 'f'", "#1", "(string expected, got table)"},
        {false, "return nil, {}", "#2", "(string expected, got table)"},
        {true, "return nil, nil", "#1", "(number expected, got nil)"},
        {true, "return 0/0, 'f'", "#1", "(not a reference)"},
        {true, "return 2^63, 'f'", "#1", "(not a reference)"},
        {true, "return 1, nil", "#2", "(string expected, got nil)"},
    };
    for (const Case& c : cases) {
        errors().clear();
        lua_State* state = L();
        const int top = lua_gettop(state);
        if (c.byReference)
            luaZevDetail::pushRefCall(state, 1, "f");
        else
            luaZevDetail::pushNamedCall(state, nullptr, "f");
        lua_settop(state, top + 1);
        ASSERT_EQ(luaL_dostring(state, c.arguments), 0);
        EXPECT_NE(callLuaProtected(state, 2, 0), 0) << c.arguments;
        const std::string error = lua_tostring(state, -1);
        EXPECT_THAT(error, HasSubstr(std::string("bad argument ") + c.argument)) << c.arguments;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.arguments;
        lua_settop(state, top);
    }
}

}  // namespace
