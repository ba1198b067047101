#pragma once

#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZevConvert.h"

// Objects of script classes that other parts of the game export (their rows come with them): pushed by
// the class's metatable name, into a class table made empty when nobody has made it yet.
namespace foreign_class {

// Makes the class table of the metatable ("luaL_" + class name) unless one exists, with a "__gc" that releases
// the handle, and stores it as the global of the class name. Leaves the stack as it was.
void ensureClassTable(lua_State* L, const char* metatable);

template <class T>
int push(lua_State* L, T* object, const char* metatable) {
    ensureClassTable(L, metatable);
    return luaPushObject(L, object, metatable);
}

}  // namespace foreign_class

// A result of a foreign class: the object and the class's metatable name.
template <class T, const char* Metatable>
struct ForeignObject {
    T* object;
};

template <class T, const char* Metatable>
struct LuaConvert<ForeignObject<T, Metatable>> {
    static int to(lua_State* L, const ForeignObject<T, Metatable>& value) {
        return foreign_class::push(L, value.object, Metatable);
    }
};
