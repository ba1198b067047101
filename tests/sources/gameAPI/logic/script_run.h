#pragma once

// Runs script chunks in the current script state for the export tests: the results of a chunk as one text.

#include <lua.hpp>

#include <string>

#include "ZEVEngine/native/lua/luaZev.h"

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

}  // namespace script_run
