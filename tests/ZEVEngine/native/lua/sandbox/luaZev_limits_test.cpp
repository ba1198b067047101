// A script cannot hold the client: a call that runs past its instruction limit is stopped, a heap that grows past
// its limit fails as a memory error, and a failure that repeats is logged once with its count.

#include <gmock/gmock.h>

#include <string>

#include "ZEVEngine/native/core/settings.h"
#include "tests/support/lua/lua_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class LuaLimitsTest : public LuaFixture {
protected:
    void TearDown() override {
        LuaFixture::TearDown();
        settings::set(settings::siScriptInstructionLimit, nullptr);
        settings::set(settings::siScriptMemoryLimit, nullptr);
        settings::set(settings::siScriptBlockLimit, nullptr);
        settings::set(settings::siScriptTimeLimit, nullptr);
    }

    // A text of the given length made by the program between calls, as a page could be given it.
    void setGlobalText(const char* name, const std::string& text) {
        lua_pushlstring(L(), text.data(), text.size());
        lua_setglobal(L(), name);
    }
};

TEST_F(LuaLimitsTest, ARunawayCallIsStoppedAndTheStateGoesOn) {
    settings::set(settings::siScriptInstructionLimit, "2000000");
    writeData("scripts/spin.lua", "function spin()\n  while true do end\nend\n"
                                  "function shielded()\n  while true do pcall(spin) end\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/spin.lua", file::stData));
    // Caught or not, inside a coroutine or not, the call ends.
    // A handler of xpcall reached by the stop is not run: the library would run it with the hooks off.
    for (const char* call : {"spin()", "shielded()", "coroutine.wrap(spin)()",
                             "while true do coroutine.resume(coroutine.create(spin)) end", "xpcall(spin, spin)",
                             "xpcall(function() error('x') end, spin)", "while true do xpcall(spin, spin) end"}) {
        errors().clear();
        EXPECT_FALSE(run(call)) << call;
        ASSERT_FALSE(errors().empty()) << call;
        EXPECT_THAT(errors()[0], HasSubstr("ran past its limit of 2000000 instructions")) << call;
    }
    EXPECT_THAT(errors()[0], HasSubstr("script 'scripts/spin.lua' stopped in function"));
    EXPECT_EQ(eval("select(2, xpcall(function() error('x', 0) end, function(m) return 'handled ' .. m end))"),
              "handled x");
    // Each call has its own budget: work below it runs whole, later calls too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(eval("(function() local n = 0 for i = 1, 300000 do n = n + 1 end return n end)()"),
                                          "300000");
}

// The string matcher runs inside one native call: its recursion is capped and its steps count toward the call's
// limit, so neither a deep nor an exponential pattern takes the client.
TEST_F(LuaLimitsTest, PatternWorkIsBoundedAndCounted) {
    settings::set(settings::siScriptInstructionLimit, "2000000");
    create();
    ASSERT_TRUE(run("deep = string.rep('a', 120000) deepPattern = string.rep('a?', 120000) "
                    "short = string.rep('a', 40) slow = string.rep('a*', 30) .. 'b'"));
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"string.find(deep, deepPattern)", "pattern too complex"},
        {"deep:match(deepPattern)", "pattern too complex"},
        {"deep:gmatch(deepPattern)()", "pattern too complex"},
        {"deep:gsub(deepPattern, '')", "pattern too complex"},
        {"string.find(short, slow)", "ran past its limit of 2000000 instructions"},
        {"short:match(slow)", "ran past its limit of 2000000 instructions"},
        {"short:gmatch(slow)()", "ran past its limit of 2000000 instructions"},
        {"short:gsub(slow, '')", "ran past its limit of 2000000 instructions"},
        {"pcall(string.find, short, slow) while true do end", "ran past its limit of 2000000 instructions"},
    };
    for (const Case& c : cases) expectOneError(c.call, c.error);
    // Deep captures and long subjects below the bounds still match.
    EXPECT_EQ(eval("#deep:match(string.rep('a?', 150))"), "150");
    EXPECT_EQ(eval("select(2, string.rep('ab', 50000):gsub('(a)(b)', '%2%1'))"), "50000");
    EXPECT_EQ(eval("#string.rep('', 2 ^ 31 - 1) .. #string.rep('ab', 0)"), "00");
}

// The pattern functions keep the library's pattern language.
TEST_F(LuaLimitsTest, PatternFunctionsKeepTheirMeaning) {
    create();
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"table.concat({string.find('hello world', 'o w')}, ',')", "5,7"},
        {"table.concat({string.find('hello world', 'l+')}, ',')", "3,4"},
        {"table.concat({string.find('a.b', '.', 1, true)}, ',')", "2,2"},
        {"table.concat({string.find('abc', '', 10)}, ',')", "4,3"},
        {"table.concat({string.find('abcabc', 'b', -2)}, ',')", "5,5"},
        {"table.concat({string.find('key = value', '(%w+)%s*=%s*(%w+)')}, ',')", "1,11,key,value"},
        {"tostring(string.find('abc', '^b'))", "nil"},
        {"string.match('  trim  ', '^%s*(.-)%s*$')", "trim"},
        {"string.match('2024-05-06', '(%d+)-(%d+)-(%d+)')", "2024"},
        {"table.concat({string.match('x = 10', '()=()')}, ',')", "3,4"},
        {"string.match('f(a(b)c)d', '%b()')", "(a(b)c)"},
        {"string.match('THE (quick) fox', '%f[%a]%a+%f[%A]', 5)", "quick"},
        {"string.match('a]-b', '[]%-]+')", "]-"},
        {"string.match('b-z', '[a-c]+')", "b"},
        {"string.match('abc123', '[^%a]+')", "123"},
        {"string.match('x9y', '[a-z%d]+')", "x9y"},
        {"string.match('hello hello', '(%a+) %1')", "hello"},
        {"string.match('aaa', 'a-b')", "nil"},
        {"string.match('aaab', 'a-b')", "aaab"},
        {"string.byte(string.match('a\\0b', '%z'))", "0"},
        {"string.match('end$', 'd$')", "nil"},
        {"string.match('a$b', '$b')", "$b"},
        {"table.concat({('one two  three'):gsub('%s+', '_')}, ',')", "one_two_three,2"},
        {"(('abc'):gsub('', '-'))", "-a-b-c-"},
        {"(('hello world'):gsub('o', {o = '0'}))", "hell0 w0rld"},
        {"(('$name is $age'):gsub('%$(%w+)', {name = 'Ann', age = 7}))", "Ann is 7"},
        {"(('abc'):gsub('%w', function(c) if c ~= 'b' then return c:upper() end end))", "AbC"},
        {"(('abc'):gsub('b', '[%0%%]'))", "a[b%]c"},
        {"table.concat({('aaa'):gsub('a', 'b', 2)}, ',')", "bba,2"},
        {"(('^a^'):gsub('^%^', ''))", "a^"},
        {"(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
         "return table.concat(t, ',') end)()",
         "a1,b2"},
        {"(function() local t = {} for w in ('a^b'):gmatch('^%a') do t[#t + 1] = w end return #t end)()", "1"},
        {"(function() local n = 0 for _ in ('abc'):gmatch('') do n = n + 1 end return n end)()", "4"},
        {"select(2, pcall(string.find, 'a', '%'))", "malformed pattern (ends with '%')"},
        {"select(2, pcall(string.find, 'a', '[a'))", "malformed pattern (missing ']')"},
        {"select(2, pcall(string.match, 'a', '(a'))", "unfinished capture"},
        {"select(2, pcall(string.match, 'a', 'a)'))", "invalid pattern capture"},
        {"select(2, pcall(string.match, 'a', '%1'))", "invalid capture index"},
        {"select(2, pcall(string.match, 'a', '%b'))", "unbalanced pattern"},
        {"select(2, pcall(string.match, 'a', '%fa'))", "missing '[' after '%f' in pattern"},
        {"select(2, pcall(string.gsub, 'a', 'a', true))",
         "bad argument #3 to '?' (string/function/table expected)"},
        {"select(2, pcall(string.gsub, 'a', 'a', {a = {}}))", "invalid replacement value (a table)"},
        {"select(2, pcall(string.match, 'a', string.rep('()', 33)))", "too many captures"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(errors().empty());
}

// A function that the program calls every frame and that runs away each time is called no more after a few
// stops in a row, with one logged error; a call that ends in time starts the count again.
// table.sort compares inside one native call: each comparison counts toward the call's limit, so an array crafted
// against the library's quicksort is stopped, while an ordinary sort of the same length runs.
TEST_F(LuaLimitsTest, SortComparisonsCountTowardTheLimit) {
    create();
    // McIlroy's adversary: the order decides the values as the sort asks, which makes the sort quadratic; the values
    // it settles on make the plain sort take the same path.
    ASSERT_TRUE(run(
        "local n, val, idx, solid, candidate = 4000, {}, {}, 0, 0 "
        "for i = 1, n do val[i] = n idx[i] = i end "
        "table.sort(idx, function(x, y) "
        "  if val[x] == n and val[y] == n then "
        "    if x == candidate then val[x] = solid else val[y] = solid end solid = solid + 1 end "
        "  if val[x] == n then candidate = x elseif val[y] == n then candidate = y end "
        "  return val[x] < val[y] end) "
        "killer = table.concat(val, ',')"));
    const std::string killer = eval("killer");
    ASSERT_FALSE(killer.empty());
    luaZev::destroy();
    settings::set(settings::siScriptInstructionLimit, "1000000");
    create();
    ASSERT_TRUE(run("killer = {" + killer + "} ordinary = {} for i = 1, #killer do ordinary[i] = (i * 7919) % #killer end"));
    expectOneError("table.sort(killer)", "ran past its limit of 1000000 instructions");
    EXPECT_TRUE(run("table.sort(ordinary)"));
    EXPECT_EQ(eval("ordinary[1] .. ',' .. ordinary[2000] .. ',' .. ordinary[4000]"), "0,1999,3999");
}

// The sort keeps the library's order, order functions and errors.
TEST_F(LuaLimitsTest, SortKeepsItsMeaning) {
    create();
    ASSERT_TRUE(run("function sorted(t, order) table.sort(t, order) return table.concat(t, ',') end "
                    "Box = {__lt = function(a, b) return a.v < b.v end} "
                    "function box(v) return setmetatable({v = v}, Box) end"));
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"sorted({5, 2, 8, 1, 2})", "1,2,2,5,8"},
        {"sorted({'b', 'c', 'a'})", "a,b,c"},
        {"sorted({5, 2, 8, 1}, function(a, b) return a > b end)", "8,5,2,1"},
        {"sorted({})", ""},
        {"sorted({3, 1, 2}, rawequal)", "3,1,2"},
        {"(function() local t = {box(3), box(1), box(2)} table.sort(t) return t[1].v .. t[2].v .. t[3].v end)()",
         "123"},
        {"select(2, pcall(table.sort, {1, 'x'}))", "attempt to compare string with number"},
        {"select(2, pcall(table.sort, {'b', 1, 'a'}))", "attempt to compare number with string"},
        {"select(2, pcall(table.sort, {1, 2, 3, 4, 5}, function() return true end))",
         "invalid order function for sorting"},
        {"select(2, pcall(table.sort, {2, 1}, function() error('no order') end))", ":1: no order"},
        {"select(2, pcall(function() table.sort(1) end))", ":1: bad argument #1 to 'sort' (table expected, got number)"},
        {"select(2, pcall(function() table.sort({}, 1) end))",
         ":1: bad argument #2 to 'sort' (function expected, got number)"},
    };
    // An error's text ends as written (it begins with the chunk's place).
    for (const Case& c : cases) EXPECT_THAT(eval(c.expression), EndsWith(c.expected)) << c.expression;
}

TEST_F(LuaLimitsTest, AFunctionStoppedSeveralTimesInARowIsNoLongerCalled) {
    settings::set(settings::siScriptInstructionLimit, "2000000");
    writeData("scripts/page.lua", "Page = {}\ncalls = 0\nfunction Page.onUpdate(dt)\n  calls = calls + 1\n"
                                  "  if spin then while true do end end\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/page.lua", file::stData));
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) callLuaProc("Page", "onUpdate", 0.1f);
    };
    logCapture.start();
    ASSERT_TRUE(run("spin = true"));
    frames(2);
    ASSERT_TRUE(run("spin = false"));
    frames(1);
    ASSERT_TRUE(run("spin = true"));
    frames(6);
    const std::string log = logCapture.take();
    EXPECT_EQ(eval("calls"), "6") << "two stops, one frame in time, three stops, and no further call";
    const std::string disabled =
        "Script function 'Page.onUpdate' was stopped 3 times in a row at its instruction or time limit; "
        "it is no longer called";
    EXPECT_EQ(occurrences(log, disabled), 1) << log;
    EXPECT_EQ(errors().size(), 5u);
    // Another function, or the same table's new function, is called as before.
    ASSERT_TRUE(run("spin = false Page.onUpdate = function() calls = calls + 100 end"));
    frames(1);
    EXPECT_EQ(eval("calls"), "106");
}

TEST_F(LuaLimitsTest, AHeapPastItsLimitFailsAsAMemoryErrorAndTheStateGoesOn) {
    settings::set(settings::siScriptMemoryLimit, "16777216");
    create();
    logCapture.start();
    EXPECT_FALSE(run("hoard = {} for i = 1, 64 do hoard[i] = string.rep('x', 1048576) .. i end"));
    EXPECT_FALSE(run("hoard[#hoard + 1] = string.rep('y', 4194304)"));
    const std::string log = logCapture.take();
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[0], "not enough memory");
    EXPECT_THAT(log, HasSubstr("Script memory limit reached"));
    EXPECT_EQ(log.find("Script memory limit reached"), log.rfind("Script memory limit reached")) << "logged once";
    EXPECT_GE(std::stoi(eval("#hoard")), 5);
    // Freed memory is there again; the program's own calls between scripts are never refused.
    EXPECT_TRUE(run("hoard = nil collectgarbage() kept = #string.rep('z', 4194304)"));
    EXPECT_EQ(eval("kept"), "4194304");
}

// The program may give the state a heap past the limit between calls; the next call, the state's first, still runs
// protected: what it asks for fails as a memory error, and the state goes on.
TEST_F(LuaLimitsTest, AHeapPastItsLimitBeforeTheFirstCallFailsThatCallAsAMemoryError) {
    settings::set(settings::siScriptMemoryLimit, "16777216");
    create();
    setGlobalText("given", std::string(size_t{17} << 20, 'x'));
    EXPECT_FALSE(run("kept = given:sub(1, 1024)"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "not enough memory");
    EXPECT_TRUE(run("given = nil collectgarbage() kept = #string.rep('z', 1024)"));
    EXPECT_EQ(eval("kept"), "1024");
}

// No text or table of a script grows past the block limit: the script sees a memory error it can catch, and the
// program's log names the script, its function and the sizes.
TEST_F(LuaLimitsTest, ABlockPastItsLimitFailsAsAMemoryError) {
    settings::set(settings::siScriptBlockLimit, "1048576");
    writeData("scripts/grow.lua", "function grow()\n  return string.rep('x', 2 ^ 21)\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/grow.lua", file::stData));
    setGlobalText("given", std::string(2 << 20, 'x'));
    const char* kPast = "past the limit of 1048576 bytes for one";
    const char* cases[] = {
        "local s = string.rep('x', 2 ^ 21)",
        "local s = given .. 'y'",
        "local s = given:upper()",
        "local s = table.concat({given, given})",
        "local t = {} for i = 1, 2 ^ 17 do t[i] = i end",
        "local t = {} for i = 1, 2 ^ 16 do t['k' .. i] = i end",
    };
    for (const char* code : cases) expectOneError(code, kPast);
    expectOneError("grow()", "not enough memory: script 'scripts/grow.lua' in function 'grow' asked for a text or "
                             "table of ");
    // Caught, it is the library's memory error, and the call goes on; below the limit all runs.
    EXPECT_EQ(eval("select(2, pcall(grow))"), "not enough memory");
    EXPECT_EQ(eval("#string.rep('x', 2 ^ 19) + #given + #given:sub(2 ^ 20 + 1024)"), "3668993");
    EXPECT_TRUE(run("local t = {} for i = 1, 2 ^ 15 do t[i] = i end"));
}

// Work that counts no instructions (copying and comparing long texts that allocate nothing) is stopped at the time
// limit, as any call that runs too long; a call ends at the first check past it.
TEST_F(LuaLimitsTest, ACallPastItsTimeLimitIsStopped) {
    settings::set(settings::siScriptTimeLimit, "1");
    settings::set(settings::siScriptInstructionLimit, "1000000000000");
    // The loops' texts are longer than the default block limit, which would refuse their first copy.
    settings::set(settings::siScriptBlockLimit, "67108864");
    writeData("scripts/spin.lua", "function spin()\n  while true do end\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/spin.lua", file::stData));
    // Texts made before the call (a long one and its concatenation, two of equal length that differ at their end):
    // after their first round the loops below allocate nothing, so no memory or instruction limit ends them.
    const std::string huge(20 << 20, 'x');
    setGlobalText("huge", huge);
    setGlobalText("hugex", huge + "x");
    setGlobalText("text", huge.substr(0, 2 << 20));
    setGlobalText("rival", huge.substr(0, (2 << 20) - 1) + "y");
    const char* kPast = "ran past its time limit of 1 ms";
    const char* cases[] = {
        "spin()",
        "while true do local s = huge .. 'x' end",
        "while true do local b = text < rival end",
        "while true do pcall(spin) end",
    };
    for (const char* code : cases) expectOneError(code, kPast);
    expectOneError("spin()", "script 'scripts/spin.lua' stopped in function 'spin': ran past its time limit of 1 ms");
}

TEST_F(LuaLimitsTest, ARepeatedFailureIsLoggedOnceWithItsCount) {
    writeData("scripts/page.lua", "Page = {}\nfunction Page.onUpdate(dt) missing(dt) end\n"
                                  "function Page.other() error('other') end\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/page.lua", file::stData));
    logCapture.start();
    for (int frame = 0; frame < 50; ++frame) {
        callLuaProc("Page", "onUpdate", 0.1f);
        callLuaProc("Page", "other");
    }
    std::string log = logCapture.take();
    EXPECT_EQ(occurrences(log, "attempt to call global 'missing'"), 2) << "once, and in the count at 10:\n" << log;
    EXPECT_EQ(occurrences(log, "stack traceback:"), 2) << log;
    EXPECT_THAT(log, HasSubstr("The script error above was repeated 10 more times: [string \"scripts/page.lua\"]:2: "
                               "attempt to call global 'missing'"));
    EXPECT_THAT(log, HasSubstr("The script error above was repeated 10 more times: [string \"scripts/page.lua\"]:3: other"));
    // The counts not yet logged are logged when the state closes.
    logCapture.start();
    luaZev::destroy();
    log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("repeated 49 more times: [string \"scripts/page.lua\"]:2: attempt to call global 'missing'"));
    EXPECT_THAT(log, HasSubstr("repeated 49 more times: [string \"scripts/page.lua\"]:3: other"));
}

// The same failure is recognised by its place, not its text: an error whose text changes every frame, or a loop
// stopped anywhere in its body, is logged once; the warnings of exports (with their tracebacks) are treated alike.
TEST_F(LuaLimitsTest, RepeatsAreRecognisedByTheirPlace) {
    settings::set(settings::siScriptInstructionLimit, "2000000");
    writeData("scripts/page.lua", "Page = {}\nframe = 0\n"
                                  "function Page.onUpdate()\n  frame = frame + 1\n  error('frame ' .. frame)\nend\n"
                                  "function Page.plain()\n  error('plain ' .. frame, 0)\nend\n"
                                  "function Page.spin()\n  local a, b = 0, 0\n  while true do\n    a = a + 1\n"
                                  "    b = b + a\n  end\nend\n"
                                  "function Page.warn()\n  for i = 1, 2000 do test_takeSprite(i) end\nend\n");
    create();
    ASSERT_TRUE(luaZev::loadScript("scripts/page.lua", file::stData));
    logCapture.start();
    for (int frame = 0; frame < 20; ++frame) {
        callLuaProc("Page", "onUpdate");
        callLuaProc("Page", "plain");
    }
    callLuaProc("Page", "spin");
    callLuaProc("Page", "spin");
    callLuaProc("Page", "warn");
    luaZev::destroy();
    const std::string log = logCapture.take();
    EXPECT_EQ(occurrences(log, "]:5: frame "), 3) << "once, in the count at 10 and in the last count:\n" << log;
    EXPECT_THAT(log, HasSubstr("The script error above was repeated 19 more times: "
                               "[string \"scripts/page.lua\"]:5: frame 1"));
    EXPECT_EQ(occurrences(log, "plain 1"), 3) << log;
    EXPECT_EQ(occurrences(log, "stopped in function 'Page.spin'"), 2) << "once, and in its count:\n" << log;
    EXPECT_EQ(occurrences(log, "function must return a userdata [number], index: 1"), 5)
        << "once, at 10, 100 and 1000 repeats, and at the end:\n" << log;
    EXPECT_THAT(log, HasSubstr("The script warning above was repeated 1999 more times: "
                               "function must return a userdata [number], index: 1"));
    EXPECT_EQ(occurrences(log, "LuaPtrContainer is NULL"), 5) << log;
    EXPECT_LT(occurrences(log, "stack traceback:"), 10) << log;
}

}  // namespace
