#include "ZEVEngine/native/lua/sandbox/luaZevScriptFunctions.h"

#include <unordered_set>
#include <utility>

#include "ZEVEngine/native/lua/luaZev.h"

namespace {

// The functions for scripts, by their address: the same in every state made from the same registries (the
// libraries' functions are the library's), so they are found once and again only when the registries grew.
std::unordered_set<lua_CFunction> gFunctions;
std::pair<int, int> gFoundFor{-1, -1};
// Tables and metatables followed from the globals: the interface's deepest values (package.loaders' entries) are
// three steps down.
constexpr int kDepth = 8;
// Stack room one step of the walk takes.
constexpr int kStepSlots = 4;

// The tables and userdata walked, by address: the walk makes nothing in the script heap.
using Seen = std::unordered_set<const void*>;

// Pushes what getmetatable gives a script for the value at index: the metatable's "__metatable" field when set, else
// the metatable; false, nothing pushed, when it has none.
bool pushScriptMetatable(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    lua_pushliteral(L, "__metatable");
    lua_rawget(L, -2);
    if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        lua_remove(L, -2);
    return true;
}

void collect(lua_State* L, int index, Seen& seen, int depth) {
    const int type = lua_type(L, index);
    if (type == LUA_TFUNCTION) {
        if (lua_iscfunction(L, index)) gFunctions.insert(lua_tocfunction(L, index));
        return;
    }
    if ((type != LUA_TTABLE && type != LUA_TUSERDATA) || depth == 0 || !lua_checkstack(L, kStepSlots)) return;
    if (!seen.insert(lua_topointer(L, index)).second) return;
    if (type == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, index)) {
            collect(L, lua_gettop(L) - 1, seen, depth - 1);
            collect(L, lua_gettop(L), seen, depth - 1);
            lua_pop(L, 1);
        }
    }
    if (pushScriptMetatable(L, index)) {
        collect(L, lua_gettop(L), seen, depth - 1);
        lua_pop(L, 1);
    }
}

}  // namespace

namespace luaScriptFunctions {

void remember(lua_State* L) {
    const std::pair<int, int> registries{luaZev::getFuncsList().size(), luaZev::getClassesList().size()};
    if (registries == gFoundFor) return;
    gFoundFor = registries;
    gFunctions.clear();
    Seen seen;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    collect(L, lua_gettop(L), seen, kDepth);
    lua_pop(L, 1);
}

bool isForScripts(lua_State* L, int index) {
    const lua_CFunction function = lua_tocfunction(L, index);
    return function && gFunctions.contains(function);
}

}  // namespace luaScriptFunctions
