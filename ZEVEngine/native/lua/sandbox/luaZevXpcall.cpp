#include "ZEVEngine/native/lua/sandbox/luaZevXpcall.h"

#include <lua.hpp>

#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

namespace luaXpcall {

namespace {

// The error function of the protected call: the script's handler (upvalue 1) with the error, unless the call was
// stopped.
int handleUnlessStopped(lua_State* L) {
    if (luaLimits::isStopped(L)) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

}  // namespace

int xpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, handleUnlessStopped, 1);
    // The error function under the function called.
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

}  // namespace luaXpcall
