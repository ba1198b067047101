/*
 * Checks how numbers, texts, objects and lists of results cross between C++ and scripts. Test
 * exports echo or join what they are given, and the results are read back as text, as Lua values
 * or through typed calls. A value of the wrong type becomes its type's default and logs a warning,
 * which is not a script error, so the list of errors stays empty in such tests. Objects reach
 * scripts as handles that do not own them, and the later tests destroy, revoke or end the object
 * and the script state in different orders to see what a handle still answers.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/lua/lua_fixture.h"
#include "tests/support/lua/test_exports.h"

using ::testing::HasSubstr;

namespace {

// The state is made anew for each test, so globals and handles never pass from one test to
// another.
class LuaBinderTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        create();
    }

    // Sets a script global to a pushed object.
    template <class T>
    void setGlobal(const char* name, T* object) {
        // The push leaves one value on the stack and setting the global takes it off again, so the
        // stack stays balanced.
        toLua(L(), object);
        lua_setglobal(L(), name);
    }
};

// Every number an export takes is a number of its type, never a wrong value: integers are cut toward zero; int,
// long and ulong stop at their bounds, uint, short and ushort keep the low bits of the number cut to 64 bits; a NaN
// is 0 and an infinity or a number beyond 64 bits takes the 64-bit bound first. An enumeration reads as an integer
// of its underlying type (here 8 bits). Only a value that is no number warns. Floats keep NaN and infinities; beyond
// a float's range they are infinite.
TEST_F(LuaBinderTest, NumbersAreCutToTheirTypeWithoutWarning) {
    struct Case {
        const char* function;
        const char* argument;
        // The results are compared as Lua numbers, hence a double for every type, with the 64-bit
        // bounds rounded as a double rounds them.
        double expected;
        const char* warning;  // null: none
    };
    // Some rows worked out: 65537 as a short is 65536 + 1 and keeps 1, while 32768 has only the
    // sign bit of 16 and reads -32768. Infinity as a short first becomes 2^63 - 1, whose low 16
    // bits are all ones, so -1. For Kind, 258.9 is cut to 258 and keeps 258 - 256 = 2. A ulong
    // stops at 0 for -5, where a uint wraps -1 to 4294967295.
    const Case cases[] = {
        {"Int", "3.9", 3, nullptr},
        {"Int", "-3.9", -3, nullptr},
        {"Int", "'42'", 42, nullptr},
        {"Int", "' 7.5 '", 7, nullptr},
        {"Int", "true", 0, "int, actual return type is [boolean]"},
        {"Int", "nil", 0, "int, actual return type is [nil]"},
        {"Int", "{}", 0, "int, actual return type is [table]"},
        {"Int", "'abc'", 0, "int, actual return type is [string]"},
        {"Int", "2^31 - 1", 2147483647, nullptr},
        {"Int", "2^31 - 0.5", 2147483647, nullptr},
        {"Int", "-2^31", -2147483648.0, nullptr},
        {"Int", "-2^31 - 0.5", -2147483648.0, nullptr},
        {"Int", "2^31", 2147483647, nullptr},
        {"Int", "-2^31 - 1", -2147483648.0, nullptr},
        {"Int", "1e20", 2147483647, nullptr},
        {"Int", "-1e20", -2147483648.0, nullptr},
        {"Int", "2^63", 2147483647, nullptr},
        {"Int", "-2^63", -2147483648.0, nullptr},
        {"Int", "0/0", 0, nullptr},
        {"Int", "1/0", 2147483647, nullptr},
        {"Int", "-1/0", -2147483648.0, nullptr},
        {"UInt", "4294967295", 4294967295.0, nullptr},
        {"UInt", "-0.5", 0, nullptr},
        {"UInt", "-1", 4294967295.0, nullptr},
        {"UInt", "2^32 + 5", 5, nullptr},
        {"UInt", "2^31", 2147483648.0, nullptr},
        {"UInt", "-2^31", 2147483648.0, nullptr},
        {"UInt", "2^63", 4294967295.0, nullptr},  // the 64-bit bound's low bits
        {"UInt", "-2^63", 0, nullptr},
        {"UInt", "1e300", 4294967295.0, nullptr},
        {"UInt", "0/0", 0, nullptr},
        {"UInt", "1/0", 4294967295.0, nullptr},
        {"UInt", "-1/0", 0, nullptr},
        {"UInt", "false", 0, "uint, actual return type is [boolean]"},
        {"Short", "-2.5", -2, nullptr},
        {"Short", "32767", 32767, nullptr},
        {"Short", "65537", 1, nullptr},
        {"Short", "32768", -32768, nullptr},
        {"Short", "-32769", 32767, nullptr},
        {"Short", "0/0", 0, nullptr},
        {"Short", "1/0", -1, nullptr},
        {"UShort", "65535", 65535, nullptr},
        {"UShort", "-1", 65535, nullptr},
        {"UShort", "65536 + 7", 7, nullptr},
        {"UShort", "-2^63", 0, nullptr},
        {"UShort", "'x'", 0, "ushort, actual return type is [string]"},
        {"Long", "'-42.9'", -42, nullptr},
        {"Long", "2^53", 9007199254740992.0, nullptr},
        {"Long", "-2^63", -9223372036854775808.0, nullptr},
        {"Long", "2^63", 9223372036854775808.0, nullptr},  // the largest long, as the scripts see it
        {"Long", "2^70", 9223372036854775808.0, nullptr},
        {"Long", "-1e300", -9223372036854775808.0, nullptr},
        {"Long", "0/0", 0, nullptr},
        {"Long", "-1/0", -9223372036854775808.0, nullptr},
        {"ULong", "2^53", 9007199254740992.0, nullptr},
        {"ULong", "2^64", 18446744073709551616.0, nullptr},  // the largest ulong, as the scripts see it
        {"ULong", "1e30", 18446744073709551616.0, nullptr},
        {"ULong", "-5", 0, nullptr},
        {"ULong", "-2^63", 0, nullptr},
        {"ULong", "0/0", 0, nullptr},
        {"ULong", "1/0", 18446744073709551616.0, nullptr},
        {"ULong", "{}", 0, "ulong, actual return type is [table]"},
        {"Float", "0.1", static_cast<double>(0.1f), nullptr},
        {"Float", "-3e38", static_cast<double>(-3e38f), nullptr},
        {"Float", "1e300", HUGE_VAL, nullptr},
        {"Float", "-1e300", -HUGE_VAL, nullptr},
        {"Float", "-1/0", -HUGE_VAL, nullptr},
        {"Float", "{}", 0, "float, actual return type is [table]"},
        {"Double", "0.1", 0.1, nullptr},
        {"Double", "1e300", 1e300, nullptr},
        {"Double", "1/0", HUGE_VAL, nullptr},
        {"Double", "nil", 0, "double, actual return type is [nil]"},
        {"Kind", "2", 2, nullptr},
        {"Kind", "255", 255, nullptr},
        {"Kind", "256", 0, nullptr},
        {"Kind", "258.9", 2, nullptr},
        {"Kind", "-1", 255, nullptr},
        {"Kind", "0/0", 0, nullptr},
        {"Kind", "'1'", 1, nullptr},
        {"Kind", "'x'", 0, "number, actual return type is [string]"},
        {"Kind", "true", 0, "number, actual return type is [boolean]"},
    };
    for (const Case& c : cases) {
        const std::string call = std::string("test_echo") + c.function + "(" + c.argument + ")";
        SCOPED_TRACE(call);
        // The capture covers this one call, so a warning can only belong to the row being checked.
        logCapture.start();
        ASSERT_TRUE(run("result = " + call));
        const std::string log = logCapture.take();
        lua_getglobal(L(), "result");
        // The comparison is exact, with no tolerance. NaN would fail it even against itself, so
        // the NaN of a float has its own check after the loop.
        EXPECT_EQ(lua_tonumber(L(), -1), c.expected);
        lua_pop(L(), 1);
        if (c.warning)
            EXPECT_THAT(log, HasSubstr(std::string("function must return a ") + c.warning + "\n"));
        else
            EXPECT_EQ(log, "");
    }
    EXPECT_EQ(eval("test_echoFloat(0/0) ~= test_echoFloat(0/0)"), "true") << "NaN stays NaN";
    EXPECT_TRUE(errors().empty());
}

// A missing argument does not stop the call: each one takes its type's default and logs its own
// warning. A missing string becomes empty, while a missing const char* becomes null, which the
// export prints as <null>.
TEST_F(LuaBinderTest, LeftOutArgumentsWarnAndConvertAsWrongOnes) {
    struct Case {
        const char* call;
        const char* expected;
        std::vector<std::string> warnings;  // in order
    } cases[] = {
        {"test_join(1, 2, true, 'd', 'e')", "1|2|true|d|e", {}},
        {"test_join(1, 2, false)", "1|2|false||<null>", {"string", "const char*"}},
        {"test_join(1, nil, true, 'd', 'e')", "1|0|true|d|e", {"long"}},
        {"test_join()", "0|0|false||<null>", {"int", "long", "boolean", "string", "const char*"}},
    };
    for (const Case& c : cases) {
        logCapture.start();
        EXPECT_EQ(eval(c.call), c.expected) << c.call;
        const std::string log = logCapture.take();
        // The search position only moves forward, so the warnings must appear in the order listed.
        // For test_join() all five are found one after the other.
        size_t at = 0;
        for (const std::string& kind : c.warnings) {
            // The text stops at the bracket, so the actual type named in the warning is left open
            // here.
            at = log.find("function must return a " + kind + ", actual return type is [", at);
            ASSERT_NE(at, std::string::npos) << c.call << " lacks the " << kind << " warning in order:\n" << log;
            EXPECT_NE(log.find("stack traceback:", at), std::string::npos) << c.call;
            // Steps past the start of this match, so that the next search cannot find the same
            // warning again.
            ++at;
        }
        if (c.warnings.empty()) {
            EXPECT_EQ(log, "") << c.call;
        }
    }
    EXPECT_TRUE(errors().empty());
}

// Both objects start at level 1, and the calls build on one another. The building goes to 2, then
// a doubled upgrade by 2 gains 4 and gives level 6. The barracks gain 3 and reach level 4, and
// with their 3 troops the sum is 7.
TEST_F(LuaBinderTest, MethodsOfDerivedClassesGiveSeveralResults) {
    TestBuilding building;
    TestBarracks barracks;
    setGlobal("building", &building);
    setGlobal("barracks", &barracks);
    // Counting the results also runs the upgrade, so this line raises the level from 1 to 2.
    EXPECT_EQ(eval("select('#', building:upgrade(1, false))"), "2");
    EXPECT_EQ(building.level, 2);
    ASSERT_TRUE(run("gained, level = building:upgrade(2, true)"));
    EXPECT_EQ(eval("gained .. ',' .. level"), "4,6");
    ASSERT_TRUE(run("gained, level = barracks:upgrade(3, false)"));
    EXPECT_EQ(eval("gained .. ',' .. level"), "3,4");
    EXPECT_EQ(eval("barracks:getTroops() + barracks:getLevel()"), "7");

    // The number is 2^53, which a double holds exactly. It is formatted with %.0f because Lua's
    // default number format keeps only 14 significant digits and would not show all 16.
    ASSERT_TRUE(run("n, text = test_splitId('9007199254740992:alpha')"));
    EXPECT_EQ(eval("string.format('%.0f', n) .. ' ' .. text"), "9007199254740992 alpha");
    // Argument 4 gives 8, true and an object, whose class is known by its metatable. Argument 0
    // gives 0, false and a null object, which scripts see as nil.
    ASSERT_TRUE(run("a, b, c = test_threeResults(4) d, e, f = test_threeResults(0)"));
    EXPECT_EQ(eval("a .. tostring(b) .. tostring(getmetatable(c) == TestSprite)"), "8truetrue");
    EXPECT_EQ(eval("d .. tostring(e) .. tostring(f)"), "0falsenil");
    EXPECT_EQ(eval("select('#', test_threeResults(1))"), "3");
    EXPECT_TRUE(errors().empty());
}

// Numbers pass through a Lua double on the way. Values up to 2^53 and powers of two, such as the
// lowest int64, are exact there. The highest int64 rounds up to 2^63 and comes back right because
// reading stops at the type's bound.
TEST_F(LuaBinderTest, SixtyFourBitNumbersAndTextsRoundTrip) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const int64_t exact[] = {0, -1, 1234567890123LL, (int64_t{1} << 53), -(int64_t{1} << 53), kMax, kMin};
    for (int64_t value : exact) {
        EXPECT_EQ(callLuaFunc<int64_t>(nullptr, "test_echoLong", value), value) << value;
    }
    EXPECT_EQ(callLuaFunc<uint64_t>(nullptr, "test_echoULong", std::numeric_limits<uint64_t>::max()),
              std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(callLuaFunc<uint64_t>(nullptr, "test_echoULong", uint64_t{1} << 60), uint64_t{1} << 60);

    // The length of 9 is given because the literal would otherwise end at its zero byte: 4
    // letters, the zero and 4 more. The other texts cover the empty, the long and the non-ASCII
    // case.
    const std::string texts[] = {"", "plain", std::string("zero\0byte", 9), std::string(5000, 'x'), "\xC3\xA9t\xC3\xA9"};
    for (const std::string& text : texts) {
        EXPECT_EQ(callLuaFunc<std::string>(nullptr, "test_echoText", text), text);
        EXPECT_EQ(callLuaFunc<std::string>(nullptr, "test_echoView", std::string_view(text)), text);
    }
    // The script's own escape makes a zero byte in the middle, so the text is 3 bytes long and
    // must not be cut to 1.
    EXPECT_EQ(eval("#test_echoText('a\\0b')"), "3");
    // Lua turns a number into text where a string is asked for, so this is no wrong type and the
    // text is 12.
    EXPECT_EQ(eval("test_echoView(12)"), "12");

    logCapture.start();
    EXPECT_EQ(eval("#test_echoText({})"), "0");
    EXPECT_THAT(logCapture.take(), HasSubstr("function must return a string, actual return type is [table]\n"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaBinderTest, CallsIntoScriptsTakeSeveralResults) {
    ASSERT_TRUE(run("function pair(n) return n + 1, 'id' .. n end function one() return 5 end"));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma between the template arguments.
    EXPECT_EQ((callLuaFunc<std::pair<int64_t, std::string>>(nullptr, "pair", int64_t{41})),
              (std::pair<int64_t, std::string>{42, "id41"}));
    // The second result is the text id1 read as a bool. It follows Lua's truth rule, in which
    // everything but nil and false is true.
    EXPECT_EQ((callLuaFunc<std::tuple<int, bool>>(nullptr, "pair", 1)), (std::tuple<int, bool>{2, true}));
    // Missing results are nil, converted with their warning.
    logCapture.start();
    EXPECT_EQ((callLuaFunc<std::tuple<int, std::string>>(nullptr, "one")), (std::tuple<int, std::string>{5, ""}));
    EXPECT_THAT(logCapture.take(), HasSubstr("function must return a string, actual return type is [nil]\n"));
    // A failed call gives every result its default.
    EXPECT_EQ((callLuaFunc<std::tuple<int, std::string>>(nullptr, "missing")), (std::tuple<int, std::string>{0, ""}));
    // Only the call of the missing function counts as an error. The missing second result of one()
    // was a warning.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(lua_gettop(L()), 0);
}

// One object is known to the script through three globals: pushed as its own class, pushed as its
// base, and copied by assignment. Destroying it in C++ must end them all at once. Level 1 plus 3
// troops gives the 4 read before that.
TEST_F(LuaBinderTest, HandlesOfDestroyedObjectsOutsidePoolsAnswerNil) {
    auto building = std::make_unique<TestBarracks>();
    TestBarracks* address = building.get();
    setGlobal("asBarracks", address);
    setGlobal("asBuilding", static_cast<TestBuilding*>(address));
    ASSERT_TRUE(run("copy = asBarracks  test_takeBuilding(asBarracks)"));
    EXPECT_EQ(testSeen().building, address);
    EXPECT_EQ(eval("asBuilding:getLevel() + copy:getTroops()"), "4");

    building.reset();
    // A method on a gone object gives a single nil whatever it returns otherwise: upgrade has two
    // results on a live object, but one here.
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"asBarracks:getTroops()", "nil"},
        {"asBuilding:getLevel()", "nil"},
        {"copy:getLevel()", "nil"},
        {"select('#', asBarracks:upgrade(1, false))", "1"},
    };
    for (const Case& c : cases) {
        logCapture.start();
        EXPECT_EQ(eval(c.call), c.expected) << c.call;
        // The expected text breaks off before the class name, because the handles were pushed
        // under different classes.
        EXPECT_THAT(logCapture.take(), HasSubstr("method called on a gone object of [luaL_"));
    }
    // As an argument, a gone object turns into null and the export still runs: the pointer
    // recorded earlier is overwritten with null.
    logCapture.start();
    ASSERT_TRUE(run("test_takeBuilding(asBarracks)"));
    EXPECT_THAT(logCapture.take(), HasSubstr("object of [luaL_TestBarracks] is gone, index: 1\n"));
    EXPECT_EQ(testSeen().building, nullptr);

    // Collecting the handles after the object went (and before) frees what they shared.
    ASSERT_TRUE(run("asBarracks = nil asBuilding = nil copy = nil collectgarbage()"));
    // The other order: here the handle is collected while the object lives. Scripts do not own the
    // object, so it must still answer afterwards.
    auto kept = std::make_unique<TestBuilding>();
    setGlobal("kept", kept.get());
    ASSERT_TRUE(run("kept = nil collectgarbage()"));
    EXPECT_EQ(kept->getLevel(), 1);
    EXPECT_TRUE(errors().empty());
}

// The same address serves twice, as it does when a pool reuses an object. The old handle must not
// come back to life when the object is pushed again, so before stays nil while after reads the new
// level.
TEST_F(LuaBinderTest, ARevokedObjectGetsNewHandlesAndOldOnesStayGone) {
    TestBuilding base;
    setGlobal("before", &base);
    EXPECT_EQ(eval("before:getLevel()"), "1");

    base.revokeHandles();  // released for reuse as another base
    base.level = 5;
    setGlobal("after", &base);
    logCapture.start();
    EXPECT_EQ(eval("before:getLevel()"), "nil");
    // Taking the log ends the capture and drops the warning that a call on a gone object is
    // expected to write.
    logCapture.take();
    EXPECT_EQ(eval("after:getLevel()"), "5");

    // An explicit __gc ends a handle; the collector's later __gc does nothing more.
    ASSERT_TRUE(run("after:__gc() after:__gc()"));
    logCapture.start();
    EXPECT_EQ(eval("after:getLevel()"), "nil");
    logCapture.take();
    ASSERT_TRUE(run("before = nil after = nil collectgarbage()"));

    // Copies are other objects: a copy's handle survives the original.
    auto original = std::make_unique<TestBuilding>();
    setGlobal("original", original.get());
    // The copy is made while the original already has a handle. Level 9 shows that the answer
    // comes from the copy, since the original stays at 1.
    TestBuilding copy(*original);
    copy.level = 9;
    setGlobal("copied", &copy);
    original.reset();
    EXPECT_EQ(eval("copied:getLevel()"), "9");
    logCapture.start();
    EXPECT_EQ(eval("original:getLevel()"), "nil");
    logCapture.take();
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaBinderTest, AnEndedObjectIsGoneForGoodAndEndsOnce) {
    TestBuilding building;
    setGlobal("held", &building);
    // The object stays in memory until the test returns, so the nil below comes from its ended
    // life and not from a destroyed object.
    EXPECT_TRUE(building.endLife());
    EXPECT_FALSE(building.endLife()) << "a second end is refused";
    EXPECT_TRUE(building.hasEnded());
    logCapture.start();
    EXPECT_EQ(eval("held:getLevel()"), "nil");
    logCapture.take();
    // Unlike a revoked object, an ended one gets no new handle: scripts are given nil.
    setGlobal("again", &building);
    EXPECT_EQ(eval("tostring(again)"), "nil");
    EXPECT_TRUE(errors().empty());
}

// The second object dies first, so closing the state finalizes a handle that has no object left.
// The first object lives on after the state, so its destructor runs with no state to turn to.
// Neither order may touch what is already gone.
TEST_F(LuaBinderTest, ObjectsMayOutliveTheStateAndTheStateTheObjects) {
    auto first = std::make_unique<TestBuilding>();
    auto second = std::make_unique<TestBuilding>();
    setGlobal("first", first.get());
    setGlobal("second", second.get());
    second.reset();
    luaZev::destroy();  // the handles go first for one object, last for the other
    EXPECT_EQ(first->getLevel(), 1);
    first.reset();
}

}  // namespace
