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

std::string evalLua(lua_State* L, const std::string& expression) {
    const int top = lua_gettop(L);
    std::string result = "<error>";
    if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) == 0 && callLuaProtected(L, 0, 1) == 0)
        result = lua_tostring(L, -1);
    else
        ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
    lua_settop(L, top);
    return result;
}

std::vector<std::string> takeHeard(lua_State* L) {
    std::vector<std::string> lines;
    lua_getglobal(L, "heard");
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        lines.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    runLua(L, "heard = {}");
    return lines;
}

}  // namespace support
