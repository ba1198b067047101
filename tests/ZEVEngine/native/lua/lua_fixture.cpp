/*
 * Gives each Lua test its own temporary data directory and a script state whose error messages are
 * collected in one list. SetUp points the engine's data path at that directory, so it must run
 * before create() opens the state; TearDown closes the state before the directory goes. Scripts
 * enter through run(), which reports success, or eval(), which gives a result as text.
 */
#include "lua_fixture.h"

#include <cstring>
#include <fstream>
#include <random>

#include "app/app.h"
#include "test_exports.h"

// The error callback is a static function with no object to reach, so the list is static too.
std::vector<std::string>& LuaFixture::errors() {
    static std::vector<std::string> list;
    return list;
}

void LuaFixture::onLuaError(const char* message) { errors().push_back(message); }

void LuaFixture::SetUp() {
    registerTestExports();
    errors().clear();
    std::random_device random;
    mDataDir = std::filesystem::temp_directory_path() / ("zev_lua_" + std::to_string(random()));
    std::filesystem::create_directories(mDataDir / "scripts");
    // The tests own the start-up parameters of this process.
    auto* params = const_cast<EngineInitParams*>(app::getInitParams());
    std::strncpy(params->dataPath, mDataDir.c_str(), sizeof(params->dataPath) - 1);
}

void LuaFixture::TearDown() {
    luaZev::destroy();
    std::filesystem::remove_all(mDataDir);
}

void LuaFixture::writeData(const std::string& relativePath, const std::string& content) {
    std::filesystem::path path = mDataDir / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void LuaFixture::create() { luaZev::create(&LuaFixture::onLuaError); }

bool LuaFixture::run(const std::string& code) {
    // Code that does not compile fails the test; a runtime error only gives false.
    if (luaL_loadstring(L(), code.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return false;
    }
    const bool ok = callLuaProtected(L(), 0, 0) == 0;
    if (!ok) lua_pop(L(), 1);
    return ok;
}

std::string LuaFixture::eval(const std::string& expression) {
    const int top = lua_gettop(L());
    std::string result;
    // A failed load or call leaves result empty, and the settop below drops whatever was pushed.
    if (luaL_loadstring(L(), ("return tostring(" + expression + ")").c_str()) == 0 && callLuaProtected(L(), 0, 1) == 0) {
        if (lua_isstring(L(), -1))
            result = lua_tostring(L(), -1);
        else
            result = luaL_typename(L(), -1);
    }
    lua_settop(L(), top);
    return result;
}

void startLogCapture() { ::testing::internal::CaptureStdout(); }
std::string stopLogCapture() { return ::testing::internal::GetCapturedStdout(); }
