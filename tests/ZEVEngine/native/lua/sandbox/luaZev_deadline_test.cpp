// Every call into the scripts ends at its deadline, whatever does the work (bytecode, the library's native functions,
// the allocator), and the calls of one frame share one budget, so no frame spends more than it in scripts.

#include <gmock/gmock.h>

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "tests/support/lua/lua_fixture.h"

using ::testing::HasSubstr;

namespace {

constexpr int64_t kMilli = 1000000;

// A clock that moves on by a fixed step at every read: the deadline is reached after a known number of the limits'
// checks, whatever the machine's speed.
int64_t gTime = 0;
int64_t gStep = 0;
int64_t tickingClock() { return gTime += gStep; }

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class LuaDeadlineTest : public LuaFixture {
protected:
    void TearDown() override {
        LuaFixture::TearDown();
        luaLimits::endFrame();
        luaLimits::setClock(nullptr);
        for (auto id : {settings::siScriptTimeLimit, settings::siScriptFrameBudget, settings::siScriptLoadBudget,
                        settings::siScriptBlockLimit})
            settings::set(id, nullptr);
    }

    // A state on the ticking clock, which stands still until tick() starts it.
    void createOnTickingClock() {
        gStep = 0;
        luaLimits::setClock(tickingClock);
        create();
    }
    static void tick(int64_t step) { gStep = step; }

    void setGlobalText(const char* name, size_t length) {
        const std::string text(length, 'a');
        lua_pushlstring(L(), text.data(), text.size());
        lua_setglobal(L(), name);
    }
};

// Native work long enough to freeze a frame for minutes is charged as it goes and ends at the time limit: each case's
// clock reads are bounded by the work charged between them.
TEST_F(LuaDeadlineTest, NativeWorkEndsAtTheDeadline) {
    settings::set(settings::siScriptTimeLimit, "20");
    settings::set(settings::siScriptBlockLimit, "67108864");
    createOnTickingClock();
    setGlobalText("long", 4 << 20);
    ASSERT_TRUE(run("refs = {} for i = 1, 20000 do refs[i] = long end "
                    "as = string.rep('a', 40000) slow = string.rep('a*', 30) .. 'b' "
                    "percents = string.rep('%0', 1000000) short = string.rep('a', 2000) "
                    "empties = {} for i = 1, 1000000 do empties[i] = '' end "
                    "heap = {} for i = 1, 100000 do heap[i] = {} end"));
    const char* cases[] = {
        "table.sort(refs)",
        "string.find(as, '(a*)%1b')",
        "short:gsub('', percents)",
        "string.find(string.rep('a', 40), slow)",
        "table.concat(refs)",
        "table.concat(empties)",
        "table.concat(refs, long, 1, 2)",
        "string.format(string.rep('%s', 16), unpack(refs, 1, 16))",
        "string.format(long .. long)",
        "string.format('%q', long)",
        "collectgarbage()",
        "collectgarbage('collect')",
        "collectgarbage('step', 2^40)",
        "pcall(table.sort, refs) while true do end",
    };
    tick(kMilli);
    for (const char* code : cases) expectOneError(code, "ran past its time limit of 20 ms");
    const luaLimits::CallTimes last = luaLimits::lastCall(L());
    EXPECT_EQ(last.deadline, last.start + 20 * kMilli);
    EXPECT_GE(last.end, last.deadline);
    EXPECT_LT(last.end, last.start + 40 * kMilli) << "one check of the clock past the deadline ends the call";
}

// Texts made piece by piece and the collector's work keep the library's results (a stock state's), on the path for
// long texts too; "collect" frees all that is unreachable.
TEST_F(LuaDeadlineTest, TextsAndCollectionsKeepTheLibrarysResults) {
    create();
    lua_State* stock = luaL_newstate();
    luaL_openlibs(stock);
    const char* prelude = "long = string.rep('xy', 40000) ";
    ASSERT_TRUE(run(prelude));
    ASSERT_EQ(luaL_dostring(stock, prelude), 0);
    const char* cases[] = {
        "string.format('%d: %s %5.2f', 7, 'x', 7 / 3)",
        "string.format('%q', 'a\\0b\\r\\n\\\\\"c')",
        "string.format('[%-5s|%5s|%.2s|%c%%|%x %X %o|%e %g %G|%+i % d|%#x]', 'ab', 'cd', 'efg', 65, 255, 255, 8, "
        "1e10, 0.1, 1e-20, 3, 4, 255)",
        "string.format('%s|%s', 1.5, 2)",
        "string.format(long .. '%d|%s|%q|%5.1f|%%|%-3d|', 5, long, 'a\\0\\n', 2.25, 7)",
        "string.format('%s%s', long, long) == long .. long",
        "string.format(long .. '\\0tail%s', 'x') == long .. '\\0tailx'",
        "select(2, pcall(string.format, long .. '%d', 'x'))",
        "select(2, pcall(string.format, long .. '%d'))",
        "select(2, pcall(string.format, long .. '%y', 1))",
        "select(2, pcall(string.format, long .. '%123d', 1))",
        "select(2, pcall(string.format, long .. '%', 1))",
        "select(2, pcall(string.format, '%d', 'x'))",
        "table.concat({1, 2.5, 'a'}, ', ')",
        "table.concat({'a', 'b', 'c'}, '', 2, 3)",
        "table.concat({'a', 'b'}, nil) .. table.concat({}, 'x') .. table.concat({'a'}, '-', 3, 1)",
        "#table.concat({long, long}, long)",
        "select(2, pcall(table.concat, {'a', {}}))",
        "select(2, pcall(table.concat, {}, {}))",
        "collectgarbage()",
        "(function() local weak = setmetatable({}, {__mode = 'k'}) weak[{}] = 1 collectgarbage() "
        "return next(weak) == nil end)()",
        "type(collectgarbage('step', 2^20))",
        "type(collectgarbage('step'))",
    };
    for (const char* expression : cases) {
        const std::string code = std::string("return tostring(") + expression + ")";
        ASSERT_EQ(luaL_dostring(stock, code.c_str()), 0) << expression << ": " << lua_tostring(stock, -1);
        EXPECT_EQ(eval(expression), lua_tostring(stock, -1)) << expression;
        lua_settop(stock, 0);
    }
    lua_close(stock);
}

// Without a standing hook, the watchdog stops bytecode at the deadline of the steady clock: in loops that call
// nothing, in coroutines, and in a comparison of long texts that allocates nothing. The limit leaves room for the
// work that must run whole on a slow, loaded machine.
TEST_F(LuaDeadlineTest, TheWatchdogStopsBytecodeAtTheDeadline) {
    settings::set(settings::siScriptTimeLimit, "200");
    writeData("scripts/spin.lua", "function spin()\n  while true do end\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/spin.lua", file::stData));
    setGlobalText("text", 2 << 20);
    const std::string rival = std::string((2 << 20) - 1, 'a') + "b";
    lua_pushlstring(L(), rival.data(), rival.size());
    lua_setglobal(L(), "rival");
    const char* cases[] = {
        "spin()",
        "while true do pcall(spin) end",
        "coroutine.wrap(spin)()",
        "while true do coroutine.resume(coroutine.create(spin)) end",
        "local co = coroutine.wrap(function() coroutine.resume(coroutine.create(spin)) end) co()",
        "while true do local b = text < rival end",
    };
    for (const char* code : cases) expectOneError(code, "ran past its time limit of 200 ms");
    // Work in time runs whole, coroutines included.
    EXPECT_EQ(eval("(function() local n = 0 for i = 1, 100000 do n = n + 1 end "
                   "return n + select(2, coroutine.resume(coroutine.create(function() return 5 end))) end)()"),
              "100005");
}

// The calls of one frame share its budget: past it, the frame's further calls are refused with one logged error per
// function; the function that spent it is no longer called after its third stop in a row, and its frames then leave
// room for the others.
TEST_F(LuaDeadlineTest, TheCallsOfAFrameShareOneBudget) {
    settings::set(settings::siScriptFrameBudget, "40");
    writeData("scripts/page.lua", "Page = {}\nruns = 0\ncalls = 0\n"
                                  "function Page.onUpdate()\n  runs = runs + 1\n  while true do end\nend\n"
                                  "function Page.onDraw() calls = calls + 1 end\n");
    createOnTickingClock();
    ASSERT_TRUE(luaZev::loadScript("scripts/page.lua", file::stData));
    tick(kMilli);
    logCapture.start();
    for (int frame = 0; frame < 5; ++frame) {
        luaLimits::startFrame();
        callLuaProc("Page", "onUpdate");
        callLuaProc("Page", "onDraw");
        callLuaProc("Page", "onDraw");
    }
    const std::string log = logCapture.take();
    tick(0);
    EXPECT_EQ(eval("runs .. ',' .. calls"), "3,4") << log;
    EXPECT_EQ(occurrences(log, "ran past the frame's budget of 40 ms for scripts"), 1) << "then counted:\n" << log;
    EXPECT_EQ(occurrences(log, "Script call 'Page.onDraw' refused: the frame's budget of 40 ms for scripts is spent"),
              3)
        << log;
    EXPECT_EQ(occurrences(log, "Script function 'Page.onUpdate' was stopped 3 times in a row"), 1) << log;
}

// The program's own lookups of script tables (a looping __index reached by name) draw from the same budget and
// count their stops in a row like functions: the fourth frame makes no lookup.
TEST_F(LuaDeadlineTest, ALookupStoppedThreeTimesInARowIsNoLongerMade) {
    settings::set(settings::siScriptFrameBudget, "40");
    createOnTickingClock();
    ASSERT_TRUE(run("lookups = 0 MapObject = setmetatable({}, {__index = function() lookups = lookups + 1 "
                    "while true do end end})"));
    tick(kMilli);
    logCapture.start();
    for (int frame = 0; frame < 6; ++frame) {
        luaLimits::startFrame();
        if (frame % 2 == 0)
            callLuaProc("MapObject", "setAPI");
        else
            EXPECT_FALSE(hasLuaProc("MapObject", "setAPI"));
    }
    const std::string log = logCapture.take();
    tick(0);
    EXPECT_EQ(eval("lookups"), "3") << log;
    EXPECT_EQ(occurrences(log, "Script function 'MapObject.setAPI' was stopped 3 times in a row"), 1) << log;
}

// A script file's run (the start-up's, a page's) has the load's larger budget, for the rest of its frame; the next
// frame has the frame's.
TEST_F(LuaDeadlineTest, ALoadHasItsOwnBudget) {
    settings::set(settings::siScriptFrameBudget, "40");
    settings::set(settings::siScriptLoadBudget, "400");
    writeData("scripts/heavy.lua", "function work()\n  for i = 1, 10000 do end\nend\nwork()\n");
    createOnTickingClock();
    tick(kMilli);
    EXPECT_TRUE(luaZev::loadScript("scripts/heavy.lua", file::stData));
    callLuaProc(nullptr, "work");
    EXPECT_TRUE(errors().empty()) << errors()[0];
    luaLimits::startFrame();
    callLuaProc(nullptr, "work");
    tick(0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("ran past the frame's budget of 40 ms for scripts"));
}

// The load's larger budget is for a script file's first run, and the loads of one frame share it: a popup shown in
// every frame runs under the frame's budget from its second showing on, and two first loads in one frame spend one
// load's budget between them.
TEST_F(LuaDeadlineTest, AFrameHasOneLoadBudgetAndOnlyForAFirstLoad) {
    settings::set(settings::siScriptFrameBudget, "40");
    settings::set(settings::siScriptLoadBudget, "400");
    for (const char* path : {"scripts/popup.lua", "scripts/first.lua", "scripts/second.lua"})
        writeData(path, "while true do end\n");
    createOnTickingClock();
    tick(kMilli);
    // Milliseconds one frame spends on the clock with the loads.
    const auto frameSpends = [](std::initializer_list<const char*> loads) {
        luaLimits::startFrame();
        const int64_t start = gTime;
        for (const char* path : loads) luaZev::loadScript(path, file::stData);
        luaLimits::endFrame();
        return (gTime - start) / kMilli;
    };
    constexpr int64_t kSlack = 20;
    const int64_t first = frameSpends({"scripts/popup.lua"});
    EXPECT_GE(first, 400);
    EXPECT_LE(first, 400 + kSlack);
    for (int again = 0; again < 3; ++again) EXPECT_LE(frameSpends({"scripts/popup.lua"}), 40 + kSlack) << again;
    EXPECT_LE(frameSpends({"scripts/first.lua", "scripts/second.lua", "scripts/popup.lua"}), 400 + kSlack);
    tick(0);
}

// The debug library's rows check what the library would misread: '>' with a level, levels outside the stack.
TEST_F(LuaDeadlineTest, DebugRowsCheckTheirArguments) {
    create();
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"select(2, pcall(debug.getinfo, 1, '>S'))", "bad argument #2 to 'getinfo' (invalid option)"},
        {"select(2, pcall(debug.getinfo, 1, 'S>'))", "bad argument #2 to 'getinfo' (invalid option)"},
        {"debug.getinfo(1e300)", "nil"},
        {"debug.getinfo(0 / 0)", "nil"},
        {"debug.getinfo(1, 'S').what", "main"},
        {"debug.getinfo(print, 'S').what", "C"},
        {"debug.getinfo(coroutine.create(function() end), 0)", "nil"},
        {"(function() local a, b = debug.traceback('m', -200000), debug.traceback('m', 0) return a == b end)()",
         "true"},
        {"debug.traceback('m', 1e300)", "m\nstack traceback:"},
        {"debug.traceback('m', 1):find('^m\\nstack traceback:\\n\\t[^\\n]*: in main chunk') ~= nil", "true"},
        {"type(debug.traceback({}))", "table"},
        {"debug.traceback(coroutine.create(function() end))", "stack traceback:"},
        // A deep stack shows its first and last levels.
        {"select(2, (function() local function down(n) if n == 0 then return debug.traceback() end "
         "local text = down(n - 1) return text end return down(15000) end)():gsub('\\n\\t', ''))",
         "22"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

}  // namespace
