/*
 * Runs Lua chunks for a test and collects the script errors they raise. SetUp resets the shared
 * test objects and the error list but makes no script state: the test calls create() itself, so
 * data files can be written first. Messages reach one static list through onLuaError.
 */
#include "tests/support/lua/lua_fixture.h"

#include "tests/support/lua/test_exports.h"

std::vector<std::string>& LuaFixture::errors() {
    static std::vector<std::string> list;
    return list;
}

void LuaFixture::onLuaError(const char* message) { errors().push_back(message); }

void LuaFixture::SetUp() {
    registerTestExports();
    // The test exports' objects are shared by every test: each test starts with them as made.
    testSprite() = TestSprite();
    testHero() = TestHero();
    testSeen() = TestSeen();
    errors().clear();
    EngineRig::SetUp();
    mDataDir = storage->root() / "data";
}

void LuaFixture::TearDown() {
    luaZev::destroy();
    EngineRig::TearDown();
}

void LuaFixture::writeData(const std::string& relativePath, const std::string& content) {
    support::spit(mDataDir / relativePath, content);
}

void LuaFixture::create() { luaZev::create(&LuaFixture::onLuaError); }

bool LuaFixture::run(const std::string& code) {
    // A chunk that does not compile never runs, so its message is reported here as a test failure
    // rather than through callLuaProtected.
    if (luaL_loadstring(L(), code.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return false;
    }
    const bool ok = callLuaProtected(L(), 0, 0) == 0;
    if (!ok) lua_pop(L(), 1);
    return ok;
}

void LuaFixture::expectOneError(const std::string& code, const std::string& error) {
    // Earlier errors are dropped so that the count of one below covers this chunk alone.
    errors().clear();
    EXPECT_FALSE(run(code)) << code;
    ASSERT_EQ(errors().size(), 1u) << code;
    EXPECT_NE(errors()[0].find(error), std::string::npos) << code << ": " << errors()[0];
}

std::string LuaFixture::eval(const std::string& expression) {
    const int top = lua_gettop(L());
    std::string result;
    // For example, "1 + 1" runs as "return tostring(1 + 1)" and gives "2".
    if (luaL_loadstring(L(), ("return tostring(" + expression + ")").c_str()) == 0 && callLuaProtected(L(), 0, 1) == 0) {
        if (lua_isstring(L(), -1))
            result = lua_tostring(L(), -1);
        else
            result = luaL_typename(L(), -1);
    }
    lua_settop(L(), top);
    return result;
}
