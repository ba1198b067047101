/*
 * Turns script values into program objects, texts, vectors and registry references, and some of
 * them back. luaPushClassTable makes or finds a class's tables, luaSetClassMethod fills them, and
 * luaSetClassInfo tags the metatable with the class record that luaToObject, luaToAnyObject and
 * luaToValue read back to tell what a userdata holds. A value that does not fit is logged and
 * answered with null, a zero vector or empty text. References live in the Lua registry.
 */
#include "ZEVEngine/native/lua/luaZevConvert.h"

#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"

namespace {

// Search bound of obtainLuaRef; kept across states.
int32_t gLuaRefCount = 0;

// Key under which a class table holds its LuaClassInfo (a light userdata).
const char gClassInfoKey = 0;

// A position counted from the top shifts with every push, so callers fix it first: with five
// values on the stack, -1 becomes 5. Pseudo-indices such as the registry stay as they are.
int absIndex(lua_State* L, int index) {
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// The class record of a userdata made by the program; null for any other value.
const LuaClassInfo* userdataClass(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(&gClassInfoKey));
    lua_rawget(L, -2);
    auto* info = static_cast<const LuaClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return info;
}

void warnNoContainer(lua_State* L) {
    luaScriptWarning(L, "fromLua", "LuaPtrContainer is NULL\n");
}

}  // namespace

void luaWarnWrongType(lua_State* L, int index, const char* expected) {
    luaArgumentWarning(L, index, "fromLua", "function must return a %s, actual return type is [%s]\n", expected,
                       luaL_typename(L, index));
}

// Stores the address of cls, not a copy, so the record must outlive the metatable.
void luaSetClassInfo(lua_State* L, int tableIndex, const LuaClassInfo& cls) {
    tableIndex = absIndex(L, tableIndex);
    lua_pushlightuserdata(L, const_cast<char*>(&gClassInfoKey));
    lua_pushlightuserdata(L, const_cast<LuaClassInfo*>(&cls));
    lua_rawset(L, tableIndex);
}

bool luaPushClassTable(lua_State* L, const char* metatable) {
    if (!luaL_newmetatable(L, metatable)) {
        // A taken name leaves the existing metatable on the stack; its __index is the class table,
        // which replaces it there.
        lua_getfield(L, -1, "__index");
        lua_remove(L, -2);
        return false;
    }
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "__index");
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "__metatable");
    lua_remove(L, -2);
    return true;
}

void luaSetClassMethod(lua_State* L, const char* metatable, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    if (std::strncmp(name, "__", 2) != 0) return;
    // The metatable must be registered by now: setting a field on the nil of an unknown name
    // raises an error.
    luaL_getmetatable(L, metatable);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void* luaToObject(lua_State* L, int index, const LuaClassInfo& cls) {
    const int type = lua_type(L, index);
    if (type == LUA_TNIL || type == LUA_TNONE) return nullptr;
    if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA) {
        luaScriptWarning(L, "fromLua", "function must return a userdata [%s], index: %d\n", lua_typename(L, type),
                         index);
        warnNoContainer(L);
        return nullptr;
    }
    const LuaClassInfo* held = userdataClass(L, index);
    // A light userdata passes the type test above but has no class record, so it ends here, before
    // its address is read as a container.
    if (!held) {
        luaScriptWarning(L, "fromLua", "userdata without a program object where [%s] is expected, index: %d\n",
                         cls.metatable, index);
        return nullptr;
    }
    void* object = static_cast<LuaPtrContainer*>(lua_touserdata(L, index))->getObject();
    if (!object) {
        luaScriptWarning(L, "fromLua", "object of [%s] is gone, index: %d\n", held->metatable, index);
        return nullptr;
    }
    // Climbs from the held class to the wanted one, adjusting the pointer at each step because a
    // base may lie elsewhere within the object. If C derives from B and B from A, asking a C for A
    // applies toBase twice. Records are compared by address.
    for (const LuaClassInfo* c = held; c; c = c->base) {
        if (c == &cls) return object;
        if (!c->toBase) break;
        object = c->toBase(object);
    }
    luaScriptWarning(L, "fromLua", "userdata of [%s] where [%s] is expected, index: %d\n", held->metatable,
                     cls.metatable, index);
    return nullptr;
}

void* luaToAnyObject(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TNIL || type == LUA_TNONE) return nullptr;
    if (!userdataClass(L, index)) {
        luaScriptWarning(L, "fromLua", "function must return a userdata [%s], index: %d\n", lua_typename(L, type),
                         index);
        return nullptr;
    }
    return static_cast<LuaPtrContainer*>(lua_touserdata(L, index))->getObject();
}

void* luaToValue(lua_State* L, int index, const LuaClassInfo& cls) {
    if (lua_type(L, index) != LUA_TUSERDATA) {
        luaScriptWarning(L, "fromLua", "function must return a userdata [%s], index '%d'\n", luaL_typename(L, index),
                         index);
        warnNoContainer(L);
        return nullptr;
    }
    const LuaClassInfo* held = userdataClass(L, index);
    // The class must match exactly; unlike luaToObject, there is no climb to a base.
    if (held != &cls) {
        luaScriptWarning(L, "fromLua", "userdata of [%s] where [%s] is expected, index: %d\n",
                held ? held->metatable : "?", cls.metatable, index);
        return nullptr;
    }
    void* value = static_cast<LuaPtrContainer*>(lua_touserdata(L, index))->mObject;
    if (!value) warnNoContainer(L);
    return value;
}

std::string_view luaToText(lua_State* L, int index, const char* expected) {
    size_t length = 0;
    // lua_tolstring rewrites a number as a string in its stack slot, so numbers count as text
    // here. The bytes belong to Lua.
    const char* text = lua_tolstring(L, index, &length);
    if (!text) {
        luaWarnWrongType(L, index, expected);
        return {};
    }
    return {text, length};
}

Vec2 luaToVec2(lua_State* L, int index) {
    if (!lua_istable(L, index)) {
        luaWarnWrongType(L, index, "vec2");
        return Vec2(0.0f, 0.0f);
    }
    // Raw reads: a result is converted after its protected call, where a script's __index must not run.
    index = absIndex(L, index);
    lua_pushliteral(L, "x");
    lua_rawget(L, index);
    lua_pushliteral(L, "y");
    lua_rawget(L, index);
    // A missing or non-numeric coordinate reads as 0 without a warning: a table with just x = 3
    // gives (3, 0).
    Vec2 value(luaZevDetail::toFloat(lua_tonumber(L, -2)), luaZevDetail::toFloat(lua_tonumber(L, -1)));
    lua_pop(L, 2);
    return value;
}

int luaPushVec2(lua_State* L, const Vec2& value) {
    lua_pushliteral(L, "Vec2");
    // Read raw, so that no __index on the globals runs outside the protected call.
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushnumber(L, value.x);
    lua_pushnumber(L, value.y);
    if (callLuaProtected(L, 2, 1) != 0) {
        zev_log(elError, __FILE__, "toLua", __LINE__, "Something went wrong during execution: %s\n",
                lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// References

int obtainLuaRef(lua_State* L, int index) {
    index = absIndex(L, index);
    // Free slots of the registry hold numbers, so numbers (and nil) are never matched by search.
    const int type = lua_type(L, index);
    if (type != LUA_TNUMBER && type != LUA_TNIL) {
        for (int slot = 1; slot < gLuaRefCount; ++slot) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
            // Raw equality compares tables and functions by identity and runs no __eq. A match
            // returns the existing slot, so its holders share one reference.
            const bool same = lua_rawequal(L, -1, index);
            lua_pop(L, 1);
            if (same) return slot;
        }
    }
    lua_pushvalue(L, index);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // nil yields LUA_REFNIL, which is -1 and would set the bound to 0. A new ref of 7 sets it to
    // 8, so the next search covers slots 1 to 7.
    if (ref != LUA_REFNIL) gLuaRefCount = ref + 1;
    return ref;
}

// LUA_REFNIL and LUA_NOREF match no registry entry, so they push nil.
int pushLuaRef(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return 1;
}

