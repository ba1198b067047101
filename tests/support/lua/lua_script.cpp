/*
 * Loads chunks into a given Lua state, runs them and turns results or errors into C++ strings. The
 * evaluating helpers note the stack height first and restore it at the end, so success and failure
 * leave the stack alike. evalLua only puts "return " before its expression and leaves the rest to
 * evalLuaChunk.
 */
#include "tests/support/lua/lua_script.h"

#include <gtest/gtest.h>

#include "ZEVEngine/native/lua/luaZevPrivate.h"

namespace support {

bool runLua(lua_State* L, const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != 0 || callLuaProtected(L, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

std::string evalLuaChunk(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    std::string result = "<error>";
    if (luaL_loadstring(L, chunk.c_str()) == 0 && callLuaProtected(L, 0, 1) == 0) {
        // lua_call wants the function below its argument, so tostring is pushed and then moved
        // under the result.
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        result = lua_tostring(L, -1);
    } else {
        ADD_FAILURE() << chunk << ": " << lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return result;
}

std::string evalLua(lua_State* L, const std::string& expression) { return evalLuaChunk(L, "return " + expression); }

std::string luaError(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    std::string message;
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        message = lua_tostring(L, -1);
    else
        ADD_FAILURE() << chunk << " ran without an error";
    lua_settop(L, top);
    return message;
}

std::vector<std::string> takeHeard(lua_State* L) {
    std::vector<std::string> lines;
    lua_getglobal(L, "heard");
    // `heard` must already be a table, holding strings or numbers without gaps.
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        lines.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // The global gets a new table; a script that kept the old one still sees the old lines.
    runLua(L, "heard = {}");
    return lines;
}

}  // namespace support
