#pragma once

#include <lua.hpp>

// Reads and writes of globals and tables without a script's metamethods: the program reads and writes script
// values only so outside a protected call.

// Pushes the global `name`.
inline void luaRawGetGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}
// Sets the global `name` to the value on the top (popped).
inline void luaRawSetGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}
// Sets field `name` of the table at index to the value on the top (popped), raw. index is below the value.
inline void luaRawSetField(lua_State* L, int index, const char* name) {
    if (index < 0 && index > LUA_REGISTRYINDEX) --index;
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, index);
}
