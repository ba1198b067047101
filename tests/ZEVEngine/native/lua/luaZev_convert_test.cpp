/*
 * Checks how script values become C++ values through fromLua, how C++ values go onto the script
 * stack through toLua, and how references to script values are handed out. A state is opened
 * before each test; convert() evaluates a script expression, converts the result and returns what
 * was logged, so a value and its warning can be checked together. Input of the wrong type is
 * expected to leave a usable or null value, with a log line, rather than raise a script error.
 * Tests that need a value to stay on the stack push it by hand and clear the stack themselves.
 */
#include <gmock/gmock.h>

#include <limits>

#include "tests/support/lua/lua_fixture.h"
#include "tests/support/lua/test_exports.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class LuaConvertTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // The base set-up must come first; until create() has run, L() gives no state to push to.
        create();
    }
    // Pushes the value of a script expression and converts it; gives the log of the conversion.
    template <class T>
    std::string convert(const std::string& expression, T& out) {
        // The old top is restored at the end, so a conversion leaves the stack as it found it. T
        // must not be a text pointer: it would point into a value that has already been popped.
        const int top = lua_gettop(L());
        EXPECT_EQ(luaL_loadstring(L(), ("return " + expression).c_str()), 0);
        EXPECT_EQ(callLuaProtected(L(), 0, 1), 0);
        // Capture starts after the evaluation, so the returned log holds the conversion's own
        // messages and none from the expression.
        logCapture.start();
        out = fromLua<T>(L(), -1);
        std::string log = logCapture.take();
        lua_settop(L(), top);
        return log;
    }
};

TEST_F(LuaConvertTest, BooleansTextsAndEnums) {
    struct BoolCase {
        const char* expression;
        bool expected;
        bool warns;
    } boolCases[] = {
        {"true", true, false}, {"false", false, false}, {"nil", false, true},
        {"0", true, true},     {"'false'", true, true}, {"{}", true, true},
    };
    // The value follows Lua's truth rule, where nothing but nil and false is false, so 0, 'false'
    // and {} give true. The warning depends on the type alone, so nil gives the expected false and
    // still warns.
    for (const auto& c : boolCases) {
        bool value = !c.expected;
        const std::string log = convert(c.expression, value);
        EXPECT_EQ(value, c.expected) << c.expression;
        EXPECT_EQ(log.find("function must return a boolean, actual return type is [") != std::string::npos, c.warns)
            << c.expression;
    }

    // Texts stay valid while their value is on the stack: check them inside the conversion.
    lua_pushnumber(L(), 12.5);
    logCapture.start();
    EXPECT_STREQ(fromLua<const char*>(L(), -1), "12.5");
    EXPECT_EQ(lua_type(L(), -1), LUA_TSTRING);  // converted in place
    lua_pushboolean(L(), 1);
    EXPECT_EQ(fromLua<const char*>(L(), -1), nullptr);
    lua_pushnil(L());
    EXPECT_EQ(fromLua<char*>(L(), -1), nullptr);
    std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("function must return a const char*, actual return type is [boolean]\n"));
    EXPECT_THAT(log, HasSubstr("function must return a char*, actual return type is [nil]\n"));
    EXPECT_THAT(log, HasSubstr("stack traceback:"));
    lua_settop(L(), 0);

    TestKind kind = tkNone;
    EXPECT_EQ(convert("2", kind), "");
    EXPECT_EQ(kind, tkTwo);
    EXPECT_EQ(convert("'1'", kind), "");
    EXPECT_EQ(kind, tkOne);
    // kind still holds tkOne here, so the tkNone below shows that a failed conversion resets the
    // value instead of leaving the old one.
    EXPECT_THAT(convert("true", kind), HasSubstr("function must return a number, actual return type is [boolean]\n"));
    EXPECT_EQ(kind, tkNone);
}

TEST_F(LuaConvertTest, Vec2FromTablesAndThroughTheScriptConstructor) {
    Vec2 v(9, 9);
    EXPECT_EQ(convert("{x = 1.5, y = -2}", v), "");
    EXPECT_EQ(v, Vec2(1.5f, -2.0f));
    // Being a table is enough to pass the type check. An x that is not a number and a y that is
    // missing both read as 0, without a log line.
    EXPECT_EQ(convert("{x = 'a'}", v), "");
    EXPECT_EQ(v, Vec2(0.0f, 0.0f));
    // Moved away from zero again, since the case above left (0, 0) and the next check could not
    // tell the two apart.
    v = Vec2(9, 9);
    EXPECT_THAT(convert("5", v), HasSubstr("function must return a vec2, actual return type is [number]\n"));
    EXPECT_EQ(v, Vec2(0.0f, 0.0f));
    // Coordinates beyond a float's range are the infinity of their sign.
    EXPECT_EQ(convert("{x = 1e300, y = -1e300}", v), "");
    EXPECT_EQ(v, Vec2(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()));

    // Without a script constructor the push reports the error and leaves nil.
    logCapture.start();
    // The result count stays 1 even on failure, because a nil takes the place of the vector; code
    // that relies on one pushed value keeps its stack balanced.
    EXPECT_EQ(toLua(L(), Vec2(1, 2)), 1);
    EXPECT_THAT(logCapture.take(), HasSubstr("toLua() ["));
    EXPECT_TRUE(lua_isnil(L(), -1));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr("attempt to call a nil value"));
    lua_settop(L(), 0);

    // The made flag is set nowhere else, so finding it proves that the push went through the
    // script's function and did not build a table by itself.
    ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y, made = true} end"));
    toLua(L(), Vec2(3, 4));
    lua_setglobal(L(), "pushed");
    EXPECT_EQ(eval("pushed.x .. ',' .. pushed.y .. ',' .. tostring(pushed.made)"), "3,4,true");
}

TEST_F(LuaConvertTest, PushesOfPlainValues) {
    toLua(L(), 5);
    // Both wide values must survive the trip to a Lua number: 4294967295 would turn into -1 in a
    // signed 32-bit integer, and -1 shifted by 40 is -1099511627776, far below the 32-bit range.
    toLua(L(), 4294967295u);
    toLua(L(), int64_t(-1) << 40);
    toLua(L(), 2.5f);
    toLua(L(), true);
    toLua(L(), "text");
    toLua(L(), static_cast<const char*>(nullptr));
    toLua(L(), tkTwo);
    EXPECT_EQ(lua_gettop(L()), 8);
    EXPECT_EQ(lua_tonumber(L(), 1), 5);
    EXPECT_EQ(lua_tonumber(L(), 2), 4294967295.0);
    EXPECT_EQ(lua_tonumber(L(), 3), -1099511627776.0);
    EXPECT_EQ(lua_tonumber(L(), 4), 2.5);
    EXPECT_TRUE(lua_toboolean(L(), 5));
    EXPECT_STREQ(lua_tostring(L(), 6), "text");
    EXPECT_TRUE(lua_isnil(L(), 7));
    EXPECT_EQ(lua_tonumber(L(), 8), 2);
}

TEST_F(LuaConvertTest, ObjectArgumentsOfTheRightAndWrongClass) {
    struct ObjectCase {
        const char* expression;
        TestSprite* expected;
        const char* logged;  // null: silent
    } cases[] = {
        {"test_getSprite()", &testSprite(), nullptr},
        {"nil", nullptr, nullptr},
        // A derived class's object is accepted as its base class.
        {"test_getHero()", &testHero(), nullptr},
        {"7", nullptr, "function must return a userdata [number], index: -1\n"},
        {"{}", nullptr, "function must return a userdata [table], index: -1\n"},
        // Another class's userdata is never taken as this class.
        {"test_getMaterial()", nullptr, "userdata of [luaL_TestMaterial] where [luaL_TestSprite] is expected"},
        {"io.stdout", nullptr, "userdata without a program object where [luaL_TestSprite] is expected"},
    };
    for (const auto& c : cases) {
        // A non-null marker that is never dereferenced, so a null seen afterwards can only come
        // from the conversion.
        TestSprite* sprite = reinterpret_cast<TestSprite*>(1);
        const std::string log = convert(c.expression, sprite);
        EXPECT_EQ(sprite, c.expected) << c.expression;
        if (c.logged) {
            EXPECT_THAT(log, HasSubstr(c.logged)) << c.expression;
        } else {
            EXPECT_EQ(log, "") << c.expression;
        }
    }
    // The second line repeats the one logged for "7" from the same place: it is counted, not logged again.
    TestSprite* sprite = nullptr;
    const std::string log = convert("true", sprite);
    EXPECT_THAT(log, HasSubstr("function must return a userdata [boolean], index: -1\n"));
    EXPECT_THAT(log, Not(HasSubstr("LuaPtrContainer is NULL\n")));

    // A base-class object is not taken as the derived class.
    TestHero* hero = &testHero();
    EXPECT_THAT(convert("test_getSprite()", hero), HasSubstr("where [luaL_TestHero] is expected"));
    EXPECT_EQ(hero, nullptr);
}

TEST_F(LuaConvertTest, ValueTypesAreCopiedAndCollected) {
    const int liveBefore = TestValue::live;
    toLua(L(), TestValue(11));
    EXPECT_EQ(TestValue::live, liveBefore + 1);
    // The conversion gives a separate object, which stays usable after lua_settop() drops the
    // userdata.
    TestValue copy = fromLua<TestValue>(L(), -1);
    EXPECT_EQ(copy.number, 11);
    lua_settop(L(), 0);

    logCapture.start();
    // Index 1 of an empty stack is "no value", not nil. The caller still gets an object, a default
    // one whose number is 0.
    TestValue none = fromLua<TestValue>(L(), 1);
    const std::string log = logCapture.take();
    EXPECT_EQ(none.number, 0);
    EXPECT_THAT(log, HasSubstr("function must return a userdata [no value], index '1'\n"));
    EXPECT_THAT(log, HasSubstr("LuaPtrContainer is NULL\n"));

    // The userdata is unreachable since the stack was cleared, so a full collection finalizes it
    // and the two C++ locals remain in the count.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(TestValue::live, liveBefore + 2);  // `copy` and `none`

    toLua(L(), TestValue(3));
    luaZev::destroy();  // closing the state collects the rest
    EXPECT_EQ(TestValue::live, liveBefore + 2);
}

TEST_F(LuaConvertTest, ReferencesAreSharedPerValue) {
    ASSERT_TRUE(run("shared = {} other = {}"));
    lua_getglobal(L(), "shared");
    const int first = obtainLuaRef(L(), -1);
    // The first call left the table on the stack, so -1 is the same value again and must give the
    // same reference.
    const int second = obtainLuaRef(L(), -1);
    lua_getglobal(L(), "other");
    const int third = obtainLuaRef(L(), -1);
    lua_settop(L(), 0);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    // luaL_ref() gives positive numbers for real slots, while LUA_REFNIL and LUA_NOREF are
    // negative.
    EXPECT_GT(first, 0);

    pushLuaRef(L(), first);
    lua_getglobal(L(), "shared");
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_settop(L(), 0);

    // A released slot of the registry holds a number: numbers are never matched against it.
    luaL_unref(L(), LUA_REGISTRYINDEX, third);
    lua_pushnumber(L(), 0);
    const int numberRef = obtainLuaRef(L(), -1);
    lua_pushnumber(L(), 0);
    EXPECT_NE(obtainLuaRef(L(), -1), numberRef);
    lua_pushnil(L());
    EXPECT_EQ(obtainLuaRef(L(), -1), LUA_REFNIL);
    lua_settop(L(), 0);
}

}  // namespace
