#pragma once

#include "ZEVEngine/native/lua/luaZevConvert.h"

// A program object handed to scripts as the class of the given metatable, for a class whose export lives
// with its own model.
struct NamedScriptObject {
    void* object = nullptr;
    const char* metatable = nullptr;
};

template <>
struct LuaConvert<NamedScriptObject> {
    static int to(lua_State* L, const NamedScriptObject& v) { return luaPushObject(L, v.object, v.metatable); }
};
