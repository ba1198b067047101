/*
 * Runs scripts against exported C++ classes, functions and constants and checks what arrives on
 * either side. A call goes from run() or eval() into an exported function or method, and its
 * effect is read back from shared test objects such as testSprite() and testSeen(). A wrong
 * argument is expected to warn and be replaced by a neutral value, while a wrong object in the
 * place of self raises a script error before the method runs. Lifetime is covered too: values that
 * live in their userdata, handles that do not own their object, and pooled objects whose slot has
 * been taken again.
 */
#include <gmock/gmock.h>

#include <vector>

#include "tests/support/lua/lua_fixture.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/lua/test_exports.h"
#include "tests/support/pool_reuse.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

class LuaExportTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        create();
    }
};

// Gives the names in list order: "table.name" for an entry that has a table, the bare name for a
// global, so "test.kindNone" can stand beside "TEST_GLOBAL".
std::vector<std::string> namesOf(const LuaRegList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.size(); ++i)
        names.push_back(list[i].table ? std::string(list[i].table) + "." + list[i].name : list[i].name);
    return names;
}

TEST_F(LuaExportTest, RegistrationKeepsTheOrderOfTheExplicitCalls) {
    // ElementsAre compares order and length as well as names, so an export that is added, dropped
    // or moved fails here until the list is updated.
    EXPECT_THAT(namesOf(luaZev::getFuncsList()),
                ElementsAre("test_getSprite", "test_getHero", "test_getMaterial", "test_getNoSprite",
                            "test_takeSprite", "test_takeKind", "test_add", "test_makeValue", "test_valueNumber",
                            "test_takeParticle", "test_takeBuilding", "test_join", "test_echoInt", "test_echoUInt",
                            "test_echoShort", "test_echoUShort", "test_echoFloat", "test_echoDouble",
                            "test_echoKind", "test_echoLong",
                            "test_echoULong", "test_echoText", "test_echoView", "test_splitId",
                            "test_threeResults"));
    EXPECT_THAT(namesOf(luaZev::getClassesList()), ElementsAre("TestMaterial", "TestSprite", "TestHero", "TestValue",
                                                               "TestParticle", "TestBuilding", "TestBarracks"));
    EXPECT_THAT(namesOf(luaZev::getEnumsList()),
                ElementsAre("TestSprite.kindOne", "TestSprite.kindTwo", "test.kindNone", "TEST_GLOBAL"));

    const LuaMethodTable& methods = luaClassExport<TestSprite>().methods;
    std::vector<std::string> methodNames;
    // The loop relies on the closing entry with a null name, as luaL_Reg arrays do, and not on the
    // count. The finalizer is an ordinary entry: eleven methods and __gc make the 12 checked
    // below.
    for (const luaL_Reg* reg = methods.getRegs(); reg->name; ++reg) methodNames.push_back(reg->name);
    EXPECT_THAT(methodNames, ElementsAreArray({"getValue", "setValue", "scaled", "getName", "setName", "getPosition",
                                               "setPosition", "setMaterial", "getMaterial", "isVisible", "create",
                                               "__gc"}));
    EXPECT_EQ(methods.getNumRegs(), 12);
}

// The registry's metatable stays the program's: it looks methods up in the class table, gives it as the objects'
// metatable, and keeps the finalizer however a script changes the class table.
TEST_F(LuaExportTest, ClassTableIsMetatableGlobalAndIndex) {
    // A script's getmetatable() answers with the metatable's __metatable field when there is one,
    // so this shows what scripts are given, not which table the object really carries.
    EXPECT_EQ(eval("getmetatable(test_getSprite()) == TestSprite"), "true");
    EXPECT_EQ(eval("TestSprite.__index == TestSprite"), "true");
    lua_getfield(L(), LUA_REGISTRYINDEX, "luaL_TestSprite");
    lua_getglobal(L(), "TestSprite");
    EXPECT_FALSE(lua_rawequal(L(), -1, -2));
    // Each push shifts the negative indexes. Here -2 is the registry's metatable; its __index then
    // lies on top of the class table and is compared with it, and the metatable has moved to -3
    // for the __gc lookup.
    lua_getfield(L(), -2, "__index");
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_getfield(L(), -3, "__gc");
    EXPECT_TRUE(lua_iscfunction(L(), -1));
    lua_settop(L(), 0);

    // Constants of a class-named table land in the class table and are seen through its objects.
    EXPECT_EQ(eval("TestSprite.kindTwo"), "2");
    EXPECT_EQ(eval("test_getSprite().kindOne"), "1");
    EXPECT_EQ(eval("test.kindNone"), "0");
    EXPECT_EQ(eval("TEST_GLOBAL"), "42");
    // Every push is a new userdata.
    EXPECT_EQ(eval("test_getSprite() == test_getSprite()"), "false");
    EXPECT_EQ(eval("test_getNoSprite()"), "nil");
}

TEST_F(LuaExportTest, MethodsConvertArgumentsAndResults) {
    // Positions are pushed through the script's own Vec2, so it must exist before getPosition() is
    // called; the script below uses it for its argument as well.
    ASSERT_TRUE(run("function Vec2(x, y) return {x = x, y = y} end"));
    ASSERT_TRUE(run(R"(
        local s = test_getSprite()
        s:setValue(41.7)
        s:setName(12)
        s:setPosition(Vec2(1.5, 2))
        s:setMaterial(test_getMaterial())
    )"));
    // The number 41.7 is cut to 41 for the integer argument, and the number 12 arrives as the text
    // "12".
    EXPECT_EQ(testSprite().value, 41);
    EXPECT_EQ(testSprite().name, "12");
    EXPECT_EQ(testSprite().position, Vec2(1.5f, 2.0f));
    EXPECT_EQ(testSprite().material, &testMaterial());
    EXPECT_EQ(eval("test_getSprite():getValue()"), "41");
    EXPECT_EQ(eval("test_getSprite():scaled(3, 0.5)"), "1.5");
    EXPECT_EQ(eval("test_getSprite():getName()"), "12");
    EXPECT_EQ(eval("test_getSprite():getPosition().y"), "2");
    EXPECT_EQ(eval("getmetatable(test_getSprite():getMaterial()) == TestMaterial"), "true");
    EXPECT_EQ(eval("test_getSprite():isVisible(true)"), "true");
    // select('#') counts the results, which tells a call that returns nothing from one that
    // returns a nil.
    EXPECT_EQ(eval("select('#', test_getSprite():setValue(1))"), "0");
    EXPECT_EQ(eval("test_add(2, '3')"), "5");
    EXPECT_TRUE(errors().empty());

    // An empty name is given to scripts as nil, not as an empty string.
    testSprite().name.clear();
    EXPECT_EQ(eval("test_getSprite():getName()"), "nil");
}

TEST_F(LuaExportTest, WrongArgumentsWarnAndGetTheNeutralValue) {
    // Puts a non-zero value in place first, so the 0 checked below must come from the failed
    // conversion.
    ASSERT_TRUE(run("test_getSprite():setValue(5)"));
    logCapture.start();
    ASSERT_TRUE(run("local s = test_getSprite() s:setValue('abc') s:setName({}) s:setMaterial(3)"));
    const std::string log = logCapture.take();
    EXPECT_THAT(log, HasSubstr("function must return a int, actual return type is [string]\n"));
    EXPECT_THAT(log, HasSubstr("function must return a const char*, actual return type is [table]\n"));
    EXPECT_THAT(log, HasSubstr("function must return a userdata [number], index: 2\n"));
    EXPECT_THAT(log, HasSubstr("LuaPtrContainer is NULL\n"));
    // A chunk loaded from a string is named after its own text, which Lua shortens with dots,
    // hence the cut-off code in the traceback.
    EXPECT_THAT(log, HasSubstr("stack traceback:\n\t[ [string \"local s = test_getSprite() s:setValue('abc'...\"] ]:1: "
                               "in main chunk\n"));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(testSprite().value, 0);
    // The table becomes a null text, and setName() still runs with it and leaves this marker in
    // the name.
    EXPECT_EQ(testSprite().name, "<null>");
    EXPECT_EQ(testSprite().material, nullptr);
    // One call with 5 and three with wrong arguments make 4: a bad argument does not keep the
    // method from running.
    EXPECT_EQ(testSprite().calls, 4);

    logCapture.start();
    // An argument that is left out has the type "no value", not nil, so the log tells the two
    // apart.
    ASSERT_TRUE(run("test_getSprite():setValue()  test_takeKind(true)"));
    const std::string missing = logCapture.take();
    EXPECT_THAT(missing, HasSubstr("function must return a int, actual return type is [no value]\n"));
    EXPECT_THAT(missing, HasSubstr("function must return a number, actual return type is [boolean]\n"));

    // Objects of another class are not taken; derived objects are.
    ASSERT_TRUE(run("test_takeSprite(test_getSprite())"));
    EXPECT_EQ(testSeen().sprite, &testSprite());
    ASSERT_TRUE(run("test_takeSprite(test_getHero())"));
    EXPECT_EQ(testSeen().sprite, &testHero());
    logCapture.start();
    // The seen sprite is still the hero from the call before, so the null below shows that the
    // function ran and was given null, not that it was skipped.
    ASSERT_TRUE(run("test_takeSprite(test_getMaterial())"));
    EXPECT_THAT(logCapture.take(), HasSubstr("userdata of [luaL_TestMaterial] where [luaL_TestSprite] is expected"));
    EXPECT_EQ(testSeen().sprite, nullptr);
    ASSERT_TRUE(run("test_takeKind('2')"));
    EXPECT_EQ(testSeen().kind, tkTwo);
}

TEST_F(LuaExportTest, WrongObjectIsAScriptErrorAndTheMethodDoesNotRun) {
    // The two wordings come from luaL_argerror(): in a call with a colon it does not count self as
    // an argument, so a wrong object is reported as "bad self" instead of "argument #1". The
    // second case gets there by putting TestSprite's method into TestMaterial's table.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"TestSprite.setValue(test_getMaterial(), 3)",
         "bad argument #1 to 'setValue' (luaL_TestSprite expected, got userdata)"},
        {"TestMaterial.setValue = TestSprite.setValue test_getMaterial():setValue(3)",
         "calling 'setValue' on bad self (luaL_TestSprite expected, got userdata)"},
        {"TestSprite.setValue(5, 3)", "bad argument #1 to 'setValue' (luaL_TestSprite expected, got number)"},
        {"TestSprite.setValue()", "bad argument #1 to 'setValue' (luaL_TestSprite expected, got no value)"},
        // A derived class answers only its own table's methods.
        {"TestSprite.getValue(test_getHero())", "bad argument #1 to 'getValue' (luaL_TestSprite expected, got userdata)"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that exactly one error per script can be required.
        errors().clear();
        EXPECT_FALSE(run(c.code)) << c.code;
        ASSERT_EQ(errors().size(), 1u) << c.code;
        EXPECT_THAT(errors()[0], HasSubstr(c.message));
    }
    EXPECT_EQ(testSprite().calls, 0);
    // TestSprite's getValue has just been refused for a hero, so the one found through the colon
    // here must be an entry of the hero's own.
    EXPECT_EQ(eval("test_getHero():getLevel() + test_getHero():getValue()"), "7");
}

TEST_F(LuaExportTest, CallsThroughTheClassTable) {
    // A class-level method runs with the colon on the class table or with the class passed first.
    EXPECT_EQ(eval("TestSprite:create(9):getValue()"), "9");
    EXPECT_EQ(eval("TestSprite.create(TestSprite, 4):getValue()"), "4");
    EXPECT_EQ(eval("test_getSprite():create(6):getValue()"), "6");
    // An instance method without an object does not run and answers nil.
    testSprite().calls = 0;
    // With the colon, self is the class table. That is taken as a call without an object and
    // quietly skipped, while a number or nothing in the same place is a script error.
    EXPECT_EQ(eval("TestSprite:getValue()"), "nil");
    EXPECT_EQ(eval("select('#', TestSprite:setValue(1))"), "0");
    EXPECT_EQ(testSprite().calls, 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaExportTest, ValueTypesLiveInTheirUserdata) {
    const int before = TestValue::live;
    EXPECT_EQ(eval("test_makeValue(5):getNumber()"), "5");
    EXPECT_EQ(eval("test_valueNumber(test_makeValue(8))"), "8");
    // The values made by the two expressions are unreachable by now. The full collection runs
    // their finalizers; without it the count would depend on when the collector last ran.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(TestValue::live, before);

    // An explicit __gc releases once; the value then reads as missing.
    ASSERT_TRUE(run("kept = test_makeValue(3) kept:__gc() kept:__gc()"));
    EXPECT_EQ(TestValue::live, before);
    logCapture.start();
    EXPECT_EQ(eval("test_valueNumber(kept)"), "0");
    EXPECT_THAT(logCapture.take(), HasSubstr("LuaPtrContainer is NULL\n"));
    // As self, a released value is no error: the method is skipped and answers nil, whereas as an
    // argument it was replaced by a default value that reads 0.
    EXPECT_EQ(eval("kept:getNumber()"), "nil");

    logCapture.start();
    EXPECT_EQ(eval("test_valueNumber(nil)"), "0");
    EXPECT_THAT(logCapture.take(), HasSubstr("function must return a userdata [nil], index '1'\n"));

    // Collecting a pointer handle leaves its object alone.
    ASSERT_TRUE(run("local s = test_getSprite() s:setValue(12) s = nil collectgarbage()"));
    EXPECT_EQ(testSprite().value, 12);
}

TEST_F(LuaExportTest, PooledObjectsThatAreGoneConvertToNull) {
    TestParticle* particle = spawnTestParticle(5);
    // This handle is made while the particle has id 5, and the script keeps it while the particle
    // is killed and its slot is used again.
    toLua(L(), particle);
    lua_setglobal(L(), "particle");
    EXPECT_EQ(eval("particle:getId()"), "5");
    ASSERT_TRUE(run("test_takeParticle(particle)"));
    EXPECT_EQ(testSeen().particle, particle);

    // With every other slot taken, the next particle takes the freed one: the same slot, a new occupation.
    std::vector<TestParticle*> others;
    while (testParticlePool().canObtain()) others.push_back(spawnTestParticle(0));
    killTestParticle(particle);
    support::handOutFreedNext(testParticlePool(), 1);
    TestParticle* reused = spawnTestParticle(6);
    // This is what makes the case hard: old and new particle have the same address, so comparing
    // pointers cannot reveal that the handle is stale. It has to notice the new occupation.
    EXPECT_EQ(reused, particle);
    EXPECT_EQ(eval("particle:getId()"), "nil");
    logCapture.start();
    ASSERT_TRUE(run("test_takeParticle(particle)"));
    EXPECT_THAT(logCapture.take(), HasSubstr("object of [luaL_TestParticle] is gone, index: 1\n"));
    // The old address was stored here by the first call, so null proves that the function ran and
    // received null.
    EXPECT_EQ(testSeen().particle, nullptr);

    // A handle pushed after the reuse works, so it is the old handle that has expired, not the
    // slot.
    toLua(L(), reused);
    lua_setglobal(L(), "fresh");
    EXPECT_EQ(eval("fresh:getId()"), "6");
    killTestParticle(reused);
    // Gives back the slots this test filled, so the pool is not left full for its next user.
    for (TestParticle* other : others) killTestParticle(other);
    EXPECT_TRUE(errors().empty());
}

TEST_F(LuaExportTest, LimitsAreAssertedNotOverrun) {
    // Must exist before the first overrun, since it collects the assertions that are counted at
    // the end.
    support::AssertionCapture asserts;
    LuaMethodTable table;
    // The limit is 128+64+32-1 = 223 entries, with one more slot for the closing null entry. Of
    // the 224+5 = 229 calls, 223 are stored and the last 6 each raise the assertion counted below.
    for (int i = 0; i < LuaMethodTable::kCapacity + 5; ++i) table.addMethod("m", luaGc<TestSprite>);
    EXPECT_EQ(table.getNumRegs(), 223);
    EXPECT_EQ(table.getRegs()[223].name, nullptr);

    LuaRegList list("a name longer than fifteen");
    // A name that is too long is cut to its first 15 characters rather than refused.
    EXPECT_STREQ(list.getName(), "a name longer t");
    // An entry with nothing filled in is turned away, so the list stays empty.
    list.add(LuaRegEntry{});
    EXPECT_EQ(list.size(), 0);
    const auto raised = asserts.take();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "numRegs < (128+64+32)-1"), 6);
    EXPECT_THAT(raised, ::testing::Contains("!*p"));
    EXPECT_THAT(raised, ::testing::Contains("regF"));
}

}  // namespace
