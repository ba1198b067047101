#include "ZEVEngine/native/lua/luaZevCoroutines.h"

#include <lua.hpp>

#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

namespace {

// Marks the coroutine as resumed for as long as it runs, an error that leaves the resume included.
class ResumedCoroutine {
public:
    ResumedCoroutine(lua_State* L, lua_State* co) : L(L) { luaLimits::enterCoroutine(L, co); }
    ~ResumedCoroutine() { luaLimits::leaveCoroutine(L); }
    ResumedCoroutine(const ResumedCoroutine&) = delete;
    ResumedCoroutine& operator=(const ResumedCoroutine&) = delete;

private:
    lua_State* L;
};

// Resumes co with the narg values on L's top: the count of its results moved onto L, or -1 with the error message
// on L's top.
int resumeWith(lua_State* L, lua_State* co, int narg) {
    if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
    if (lua_status(co) == 0 && lua_gettop(co) == 0) {
        lua_pushliteral(L, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(L, co, narg);
    int status = 0;
    {
        const ResumedCoroutine resumed(L, co);
        status = lua_resume(co, narg);
    }
    luaLimits::stopIfStopped(L);
    if (status != 0 && status != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return -1;
    }
    const int results = lua_gettop(co);
    if (!lua_checkstack(L, results)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, results);
    return results;
}

int wrappedStep(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int results = resumeWith(L, co, lua_gettop(L));
    if (results >= 0) return results;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

}  // namespace

int luaCoroutines::resume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int results = resumeWith(L, co, lua_gettop(L) - 1);
    if (results < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(results + 1));
    return results + 1;
}

int luaCoroutines::wrap(lua_State* L) {
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, wrappedStep, 1);
    return 1;
}
