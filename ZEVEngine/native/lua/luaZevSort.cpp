#include "ZEVEngine/native/lua/luaZevSort.h"

#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZevLimits.h"

namespace {

// The default order, one unit of work per comparison.
int countedLessThan(lua_State* L) {
    luaLimits::chargeWork(L, 1);
    lua_pushboolean(L, lua_lessthan(L, 1, 2));
    return 1;
}

// A native order function (upvalue 1), one unit of work per comparison.
int countedOrder(lua_State* L) {
    luaLimits::chargeWork(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

}  // namespace

int luaSort::sort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        lua_pushcfunction(L, countedLessThan);
    } else {
        luaL_checktype(L, 2, LUA_TFUNCTION);
        lua_settop(L, 2);
        if (lua_iscfunction(L, 2)) lua_pushcclosure(L, countedOrder, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 0);
    return 0;
}

