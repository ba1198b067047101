#pragma once

// Runs script chunks in the current script state for the export tests: the results of a chunk as one text,
// and the names of an exported class or of a run of global functions beside their reference list.

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevExport.h"

namespace script_run {

// The chunk's results joined by ","; "error: ..." when it fails.
inline std::string run(const std::string& chunk) {
    lua_State* L = luaZev::getLuaState();
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        std::string error = std::string("error: ") + lua_tostring(L, -1);
        lua_settop(L, top);
        return error;
    }
    std::string text;
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
        if (i > top + 1) text += ",";
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        text += lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return text;
}

// The lines of tests/data/lua/game_exports/<file>.
inline std::vector<std::string> referenceList(const std::string& file) {
    std::ifstream in(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests/data/lua/game_exports" / file);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

// The method names of an exported class in table order.
template <LuaExportedClass T>
std::vector<std::string> methodNames() {
    std::vector<std::string> names;
    const LuaClassExport& cls = luaClassExport<T>();
    for (int i = 0; i < cls.methods.getNumRegs(); ++i) names.push_back(cls.methods.getRegs()[i].name);
    return names;
}

}  // namespace script_run
