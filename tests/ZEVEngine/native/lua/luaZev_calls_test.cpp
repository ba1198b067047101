/*
 * Checks calls from C++ into scripts, made by global name, by table and name, or by a reference to
 * a table. A failing call does not reach the C++ caller as an error: it is logged, added to the
 * fixture's list with a traceback, and answered with the result type's default. Most tests
 * therefore compare three things after a call, namely the result, the captured log and the number
 * of errors, and several end by checking that the Lua stack is empty. The rest covers the
 * instruction limit, the call observer, the form of tracebacks and a state destroyed during its
 * own call.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "tests/support/lua/lua_fixture.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

class LuaCallsTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        create();
    }
};

TEST_F(LuaCallsTest, CallsByGlobalNameAndByTableAndName) {
    ASSERT_TRUE(run(R"(
        calls = {}
        function onEvent(a, b) calls[#calls + 1] = 'global:' .. tostring(a) .. ',' .. tostring(b) end
        Handlers = { onEvent = function(a) calls[#calls + 1] = 'table:' .. tostring(a) end }
        function sum(a, b, c) return a + b + c end
        function nothing() end
    )"));
    callLuaProc(nullptr, "onEvent", 1, "two");
    callLuaProc("Handlers", "onEvent", true);
    callLuaProc("Missing", "onEvent");  // an absent table falls back to the global function
    EXPECT_EQ(eval("table.concat(calls, ';')"), "global:1,two;table:true;global:nil,nil");

    // The sum is 6.5 and is cut to 6 as an int.
    EXPECT_EQ(callLuaFunc<int>(nullptr, "sum", 1, 2.5, 3), 6);
    EXPECT_EQ(callLuaFunc<std::string>(nullptr, "tostring", 12), "12");

    logCapture.start();
    // A function without results yields nil, which reads as false and is only warned about, so the
    // list of errors stays empty.
    EXPECT_FALSE(callLuaFunc<bool>(nullptr, "nothing"));
    EXPECT_THAT(logCapture.take(), HasSubstr("function must return a boolean, actual return type is [nil]\n"));

    // The lookup is stricter than the call: it does not fall back to the global function when the
    // table is absent. The call through Missing above reached the global onEvent, yet hasLuaProc
    // answers false for the same pair.
    EXPECT_TRUE(hasLuaProc(nullptr, "sum"));
    EXPECT_TRUE(hasLuaProc("Handlers", "onEvent"));
    EXPECT_FALSE(hasLuaProc("Handlers", "other"));
    EXPECT_FALSE(hasLuaProc("Missing", "onEvent"));
    EXPECT_TRUE(hasLuaProc(nullptr, "calls"));  // any value counts
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Five failures are counted in the end: the two calls of fails, the unknown function, the lookup
// in a number and the error thrown as a table. After all of them the stack must be empty.
TEST_F(LuaCallsTest, FailuresAreLoggedReportedAndSwallowed) {
    ASSERT_TRUE(run("function fails(x) error('bad ' .. tostring(x)) end notTable = 5 "
                    "function throwsTable() error({}) end"));
    // Lua names a chunk loaded from a string by its first line, cut short with dots when it is too
    // long. The :1: at the end is the line of the error.
    const std::string where = "[string \"function fails(x) error('bad ' .. tostring(...\"]:1:";

    logCapture.start();
    callLuaProc(nullptr, "fails");
    std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("[?]## "));
    EXPECT_THAT(log, HasSubstr("callLuaProc() ["));
    EXPECT_THAT(log, HasSubstr("callLuaProc error: fails " + where + " bad nil\nstack traceback:\n"));
    ASSERT_EQ(errors().size(), 1u);
    // In the trace the chunk name stands inside its own brackets and the line follows them, so the
    // last 3 characters, :1:, are cut from the prefix before it is reused.
    EXPECT_EQ(errors()[0], where + " bad nil\nstack traceback:\n\t[ [C] ]: in function 'error'\n\t[ " +
                               where.substr(0, where.size() - 3) + " ]:1: in function <[ " +
                               where.substr(0, where.size() - 3) + " ]:1>");

    logCapture.start();
    // The failed call gives the int default 0. The log holds both the script error and the warning
    // about the missing result.
    EXPECT_EQ(callLuaFunc<int>(nullptr, "fails", 3), 0);
    log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("callLuaFunc() ["));
    EXPECT_THAT(log, HasSubstr("fails [string"));
    EXPECT_THAT(log, HasSubstr("function must return a int, actual return type is [nil]"));

    // A missing function, a lookup in a value that is not a table, an error value that is not text.
    callLuaProc(nullptr, "noSuchFunction");
    EXPECT_THAT(errors().back(), StartsWith("attempt to call a nil value\nstack traceback:"));
    callLuaProc("notTable", "field");
    EXPECT_THAT(errors().back(), HasSubstr("attempt to index a number value"));
    // A lookup in a value that is not a table answers false and reports nothing, so the count
    // below stays at 5.
    EXPECT_FALSE(hasLuaProc("notTable", "field"));
    callLuaProc(nullptr, "throwsTable");
    EXPECT_THAT(errors().back(), StartsWith("no error message\nstack traceback:"));
    EXPECT_EQ(errors().size(), 5u);
    EXPECT_EQ(lua_gettop(L()), 0);
}

// The program's lookups of script functions run a script's __index inside a protected call: an error is logged, a
// runaway one is stopped at the instruction limit, and the answer is false.
TEST_F(LuaCallsTest, LookupsRunAScriptIndexInsideTheLimit) {
    // The fixture has already made a state. Another is made here once the limit is set, so that
    // the state under test starts with it.
    settings::set(settings::siScriptInstructionLimit, "1000000");
    create();
    // Three ways in which an __index can answer a lookup: it raises an error, it never returns, or
    // it is a table that holds the function.
    ASSERT_TRUE(run("Raises = setmetatable({}, {__index = function(_, key) error('no ' .. key) end}) "
                    "Spins = setmetatable({}, {__index = function() while true do end end}) "
                    "Inherits = setmetatable({}, {__index = {onEvent = function() end}})"));
    struct Case {
        const char* table;
        bool has;
        const char* error;
    } cases[] = {
        {"Raises", false, "no onEvent"},
        {"Spins", false, "ran past its limit of 1000000 instructions"},
        {"Inherits", true, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so that one error means one from this lookup.
        errors().clear();
        EXPECT_EQ(hasLuaProc(c.table, "onEvent"), c.has) << c.table;
        if (c.error) {
            ASSERT_EQ(errors().size(), 1u) << c.table;
            EXPECT_THAT(errors()[0], HasSubstr(c.error));
        } else {
            EXPECT_TRUE(errors().empty()) << c.table;
        }
    }
    EXPECT_EQ(lua_gettop(L()), 0);
    // The setting is kept outside the Lua state and would outlast it, so it is taken back here.
    settings::set(settings::siScriptInstructionLimit, nullptr);
}

TEST_F(LuaCallsTest, CallsByReference) {
    ASSERT_TRUE(run(R"(
        obj = { hits = 0 }
        function obj:hit(n) self.hits = self.hits + (n or 1) return self.hits end
        function obj:fail() error('x') end
    )"));
    lua_getglobal(L(), "obj");
    // The reference keeps the table reachable by number once the stack has been cleared.
    const int ref = obtainLuaRef(L(), -1);
    lua_settop(L(), 0);
    // The referenced table is passed as self, so the hits add up: 1 by default, then 5, then 10,
    // which makes 16.
    callLuaObjProc(ref, "hit");
    callLuaObjProc(ref, "hit", 5);
    EXPECT_EQ(callLuaObjFunc<int>(ref, "hit", 10), 16);

    logCapture.start();
    callLuaObjProc(ref, "fail");
    // Calls with and without arguments, and calls that want a result, must each report their own
    // failure, which gives three errors.
    callLuaObjProc(ref, "fail", 1);
    callLuaObjFunc<int>(ref, "fail");
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("[!!!ERROR!!!]## "));
    EXPECT_THAT(log, HasSubstr("callLuaObjProc error: fail [string"));
    EXPECT_THAT(log, HasSubstr("callLuaObjFunc error: [string"));
    EXPECT_EQ(errors().size(), 3u);

    // A reference to a value that is not a table is a reported script error, not a panic.
    lua_pushnumber(L(), 1);
    const int numberRef = obtainLuaRef(L(), -1);
    lua_settop(L(), 0);
    callLuaObjProc(numberRef, "hit");
    EXPECT_EQ(errors().size(), 4u);

    // Through a dropped reference (an ended object's) no call is made and nothing is reported.
    logCapture.start();
    callLuaObjProc(LUA_NOREF, "hit");
    callLuaObjProc(LUA_REFNIL, "hit", 1);
    EXPECT_EQ(callLuaObjFunc<int>(LUA_NOREF, "hit", 10), 0);
    EXPECT_EQ(logCapture.take(), "");
    EXPECT_EQ(errors().size(), 4u);
    // One more than the 16 from before: the calls through dropped references did not reach the
    // object, and the valid reference still works.
    EXPECT_EQ(callLuaObjFunc<int>(ref, "hit"), 17);
}

// What the call observer heard: table, name and reference of each call, and whether the function had run yet.
std::vector<std::string> gObserved;
// Notes each call as table.name#ref with a dash for a null table, then tells by the global ran
// whether the function had already run. It pops what it pushes, since the call it precedes is
// being prepared on the same state.
void observeCall(lua_State* L, const char* table, const char* name, int ref) {
    lua_getglobal(L, "ran");
    gObserved.push_back(std::string(table ? table : "-") + "." + name + "#" + std::to_string(ref) +
                        (lua_toboolean(L, -1) ? " after" : " before"));
    lua_pop(L, 1);
    // What the observer does is seen by the function it precedes.
    lua_pushboolean(L, 1);
    lua_setglobal(L, "observed");
}

TEST_F(LuaCallsTest, TheCallObserverIsToldOfEveryCallBeforeTheFunctionRuns) {
    ASSERT_TRUE(run(R"(
        ran = false
        seen = {}
        function onEvent() seen[#seen + 1] = tostring(observed) ran = true end
        Handlers = { onEvent = onEvent }
        obj = { hit = function(self) onEvent() end }
    )"));
    lua_getglobal(L(), "obj");
    const int ref = obtainLuaRef(L(), -1);
    lua_settop(L(), 0);
    gObserved.clear();
    script_call_observer::install({&observeCall});
    callLuaProc(nullptr, "onEvent");
    // Both marks are reset between calls. Otherwise ran would still be true from the last call,
    // and the next entry would wrongly read after.
    run("ran = false observed = nil");
    callLuaProc("Handlers", "onEvent");
    run("ran = false observed = nil");
    callLuaObjProc(ref, "hit");
    script_call_observer::remove();
    run("observed = nil");
    // With the observer removed nothing sets observed, so the function sees nil. This is the
    // fourth entry of seen.
    callLuaProc(nullptr, "onEvent");

    // Calls by name carry reference 0. There are three entries although hit calls onEvent itself:
    // a call made from script to script is not observed.
    EXPECT_THAT(gObserved, ::testing::ElementsAre("-.onEvent#0 before", "Handlers.onEvent#0 before",
                                                  "-.hit#" + std::to_string(ref) + " before"));
    EXPECT_EQ(eval("table.concat(seen, ',')"), "true,true,true,nil");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// A long trace leaves out its middle. Of 30 levels, 11 to 19 give way to one marker line, while 22
// levels are shown whole.
TEST_F(LuaCallsTest, TracebackShowsFirstTenAndLastElevenLevels) {
    ASSERT_TRUE(run(R"(
        function deep(n) if n == 0 then error('bottom') end deep(n - 1) end
        function depth30() deep(27) end
        function depth22() deep(19) end
    )"));
    callLuaProc(nullptr, "depth30");
    ASSERT_EQ(errors().size(), 1u);
    const std::string& longTrace = errors()[0];
    // Levels: error, deep x28, depth30 = 30; shown: 1 to 10, the marker, 20 to 30.
    EXPECT_EQ(std::count(longTrace.begin(), longTrace.end(), '\n'), 1 + 10 + 1 + 11);
    EXPECT_THAT(longTrace, HasSubstr("in function 'deep'\n\t...\n\t[ "));
    EXPECT_THAT(longTrace, EndsWith("]:3: in function <[ [string \"...\"] ]:3>"));

    // The levels are error, 20 times deep for 19 down to 0, and depth22, 22 in all. Leaving out
    // one level would save nothing, as the marker takes a line too: 10 + 1 + 11 is again 22.
    callLuaProc(nullptr, "depth22");
    ASSERT_EQ(errors().size(), 2u);
    const std::string& shortTrace = errors()[1];
    EXPECT_EQ(std::count(shortTrace.begin(), shortTrace.end(), '\n'), 1 + 22);
    EXPECT_THAT(shortTrace, Not(HasSubstr("\n\t...")));
}

TEST_F(LuaCallsTest, TracebackNamesFunctionsAndNativeTableFields) {
    ASSERT_TRUE(run("function outer()\n inner()\nend\nfunction inner()\n error('x')\nend"));
    callLuaProc(nullptr, "outer");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("\n\t[ [string \"function outer()...\"] ]:5: in function 'inner'\n"));

    // A native function that no script code names is found through the globals' tables.
    lua_newtable(L());
    // The function is called straight from C++, so there is no calling script whose code could
    // supply a name for it.
    lua_pushcfunction(L(), [](lua_State* L) { return luaL_error(L, "native failure"); });
    lua_setfield(L(), -2, "raise");
    lua_setglobal(L(), "NativeTools");
    callLuaProc("NativeTools", "raise");
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1], "native failure\nstack traceback:\n\t[ [C] ]: in function 'NativeTools.raise'");
}

TEST_F(LuaCallsTest, AssertionsCarryTheScriptStack) {
    // The callback is a lambda without captures, so it can only hand the text over through a
    // static variable.
    static std::string stack;
    platform::setOnAssertionFaultCallback([](const char*, int, const char*, const char* s) { stack = s; });
    prerequisites::testing::resetAssertionReported();
    lua_register(L(), "failAssertion", [](lua_State*) {
        ZEV_ASSERT(1 == 2);
        return 0;
    });
    ASSERT_TRUE(run("function fromScript() failAssertion() end fromScript()"));
    // The trace begins with the script function that made the call. The native failAssertion is
    // not listed, so the first line points into the script.
    EXPECT_THAT(stack, StartsWith("stack traceback:\n\t[ [string \"function fromScript() failAssertion() end f...\"] ]:1: "
                                  "in function 'fromScript'"));
    platform::setOnAssertionFaultCallback(nullptr);
    prerequisites::testing::resetAssertionReported();
    // Outside of any script call there is no stack to describe, and the text is empty.
    EXPECT_EQ(luaCurrentScriptStack(), "");
}

}  // namespace

// A script's call that ends the script state (an export restarting the game) returns on that state: the frames below
// it still read its results, and the state is closed at the next sweep; a new state may be made meanwhile.
TEST_F(LuaCallsTest, AStateDestroyedFromInsideItsOwnCallClosesAfterTheCallReturns) {
    // Destroys the state while a script function is still running on it and then returns into that
    // function.
    lua_register(L(), "endState", [](lua_State*) {
        luaZev::destroy();
        return 0;
    });
    ASSERT_TRUE(run("function restart(n) endState() return n + 1 end"));
    // After endState the function still has to add 1 to 41 and hand back the result, so the old
    // state must stay usable until this call is over.
    EXPECT_EQ(callLuaFunc<int>(nullptr, "restart", 41), 42);
    // The state is out of reach for new calls at once, although its memory is still held: one item
    // waits in the graveyard.
    EXPECT_EQ(luaZev::getLuaState(), nullptr);
    EXPECT_EQ(graveyard::buried(), 1u);
    callLuaProc(nullptr, "restart", 1);  // no state: nothing is called
    // The new state is made while the old one still waits, so two exist for a time. The sweep
    // below may close only the buried one, and answer must give 7 before and after it.
    create();
    ASSERT_TRUE(run("function answer() return 7 end"));
    EXPECT_EQ(callLuaFunc<int>(nullptr, "answer"), 7);
    graveyard::sweep();
    EXPECT_EQ(graveyard::buried(), 0u);
    EXPECT_EQ(callLuaFunc<int>(nullptr, "answer"), 7) << "the new state stands";
}
