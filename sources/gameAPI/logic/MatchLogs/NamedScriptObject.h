#pragma once

#include "ZEVEngine/native/lua/luaZevConvert.h"

// A program object handed to scripts as the class of the given metatable, for a class whose export lives
// with its own model.
template <class T>
struct NamedScriptObject {
    T* object = nullptr;
    const char* metatable = nullptr;
};

template <class T>
struct LuaConvert<NamedScriptObject<T>> {
    static int to(lua_State* L, const NamedScriptObject<T>& v) { return luaPushObject(L, v.object, v.metatable); }
};
