#pragma once

#include <lua.hpp>

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/pool.h"

// Conversions between the script stack and program values, references to script values and
// calls from the program into script functions. Every exporting unit instantiates these templates.

// ---------------------------------------------------------------------------------------------
// Exported classes

// Run-time record of an exported class; its class table carries it so that object arguments are
// recognised as the program's own userdata of a known class.
struct LuaClassInfo {
    const char* metatable;   // "luaL_" + script name
    const char* scriptName;  // the class's global
    const LuaClassInfo* base;
    void* (*toBase)(void* object);  // turns an object of this class into one of the base class
};

// Specialised by ZEV_LUA_CLASS / ZEV_LUA_DERIVED_CLASS for each exported program type.
template <class T>
struct LuaClassTraits {};

template <class T>
concept LuaExportedClass = requires { LuaClassTraits<T>::info; };

template <class Derived, class Base>
void* luaUpcast(void* object) {
    return static_cast<Base*>(static_cast<Derived*>(object));
}

// Declares the script class of a program type; used at global scope in the type's export header.
#define ZEV_LUA_CLASS(Type, ScriptName)                                                     \
    template <>                                                                             \
    struct LuaClassTraits<Type> {                                                           \
        static constexpr LuaClassInfo info{"luaL_" ScriptName, ScriptName, nullptr, nullptr}; \
    }

// As ZEV_LUA_CLASS, for a class whose objects are also accepted where its base class is expected.
#define ZEV_LUA_DERIVED_CLASS(Type, Base, ScriptName)                                           \
    template <>                                                                                 \
    struct LuaClassTraits<Type> {                                                               \
        static constexpr LuaClassInfo info{"luaL_" ScriptName, ScriptName, &LuaClassTraits<Base>::info, \
                                           &luaUpcast<Type, Base>};                             \
    }

// The metatable name of an exported type ("luaL_" + script name).
template <LuaExportedClass T>
constexpr const char* luaClassName() {
    return LuaClassTraits<T>::info.metatable;
}

// The pool that objects of T come from, for classes whose objects go back to a MemoryPool while
// scripts may still hold them; specialised by ZEV_LUA_POOLED_CLASS.
template <class T>
struct LuaObjectPool {};

template <class T>
concept LuaPooledClass = requires { LuaObjectPool<T>::pool(); };

// Declares that pushed objects of Type are checked against PoolGetter()'s handles; at global scope.
#define ZEV_LUA_POOLED_CLASS(Type, PoolGetter)                        \
    template <>                                                       \
    struct LuaObjectPool<Type> {                                      \
        static MemoryPool<Type>& pool() { return PoolGetter(); }      \
    }

// Payload of every userdata that stands for a program object: a non-owning pointer.
class LuaPtrContainer {
public:
    explicit LuaPtrContainer(void* object) : mObject(object) {}
    virtual void release() {}

    // The object, or null when a pooled object went back to its pool since it was pushed.
    void* getObject() const { return mResolve ? mResolve(mHandle) : mObject; }

    void* mObject;
    // Pooled objects: the slot occupation when pushed, resolved through the object's pool.
    void* (*mResolve)(PoolHandle handle) = nullptr;
    PoolHandle mHandle;

protected:
    ~LuaPtrContainer() = default;  // lives in script memory; ended only through release()
};

// Payload of a userdata that holds a program value itself; release destroys the value once.
template <class T>
class LuaValueTypeContainer : public LuaPtrContainer {
public:
    explicit LuaValueTypeContainer(const T& value) : LuaPtrContainer(nullptr) { mObject = new (mStorage) T(value); }
    void release() override {
        if (!mObject) return;
        static_cast<T*>(mObject)->~T();
        mObject = nullptr;
    }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
};

// ---------------------------------------------------------------------------------------------
// Helpers behind the converters (luaZevPrivate.cpp)

// Marks a class table (at tableIndex) as the table of `cls`.
void luaSetClassInfo(lua_State* L, int tableIndex, const LuaClassInfo& cls);
// Logs "function must return a <expected>, actual return type is [<type>]\n" and the traceback.
void luaWarnWrongType(lua_State* L, int index, const char* expected);
// The object of an exported-class argument: null for nil, a foreign value, another class or a gone object.
void* luaToObject(lua_State* L, int index, const LuaClassInfo& cls);
// The held value of a value-type argument: null (after the logged complaint) when there is none.
void* luaToValue(lua_State* L, int index, const LuaClassInfo& cls);
int luaPushVec2(lua_State* L, const Vec2& value);
Vec2 luaToVec2(lua_State* L, int index);

int64_t luaTruncToInt64(double value);
int32_t luaTruncToInt32(double value);
uint64_t luaTruncToUInt64(double value);

// Pushes an object as the class named by `metatable` (used where the class is chosen at run time).
template <class T>
int luaPushObject(lua_State* L, T* object, const char* metatable) {
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    void* memory = lua_newuserdata(L, sizeof(LuaPtrContainer));
    auto* container = new (memory) LuaPtrContainer(object);
    if constexpr (LuaPooledClass<T>) {
        const PoolHandle handle = LuaObjectPool<T>::pool().handleOf(object);
        if (handle.generation != 0) {  // an object outside the pool is not tracked
            container->mHandle = handle;
            container->mResolve = [](PoolHandle h) -> void* { return LuaObjectPool<T>::pool().resolve(h); };
        }
    }
    lua_getfield(L, LUA_REGISTRYINDEX, metatable);
    lua_setmetatable(L, -2);
    return 1;
}

// A script value kept in the registry (the reference converter).
struct LuaRef {
    int ref = LUA_NOREF;
};

int obtainLuaRef(lua_State* L, int index);
int pushLuaRef(lua_State* L, int ref);

// ---------------------------------------------------------------------------------------------
// Converters

template <class T, class Enable = void>
struct LuaConvert;

namespace luaZevDetail {

inline double numberArg(lua_State* L, int index, const char* expected) {
    lua_Number value = lua_tonumber(L, index);
    if (value == 0 && !lua_isnumber(L, index)) luaWarnWrongType(L, index, expected);
    return value;
}

inline int pushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

}  // namespace luaZevDetail

template <>
struct LuaConvert<int32_t> {
    static int32_t from(lua_State* L, int i) { return luaTruncToInt32(luaZevDetail::numberArg(L, i, "int")); }
    static int to(lua_State* L, int32_t v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<uint32_t> {
    static uint32_t from(lua_State* L, int i) {
        return static_cast<uint32_t>(luaTruncToInt64(luaZevDetail::numberArg(L, i, "uint")));
    }
    static int to(lua_State* L, uint32_t v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<int16_t> {
    static int16_t from(lua_State* L, int i) {
        return static_cast<int16_t>(luaTruncToInt64(luaZevDetail::numberArg(L, i, "short")));
    }
    static int to(lua_State* L, int16_t v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<uint16_t> {
    static uint16_t from(lua_State* L, int i) {
        return static_cast<uint16_t>(luaTruncToInt64(luaZevDetail::numberArg(L, i, "ushort")));
    }
    static int to(lua_State* L, uint16_t v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<int64_t> {
    static int to(lua_State* L, int64_t v) { return luaZevDetail::pushNumber(L, static_cast<double>(v)); }
};
template <>
struct LuaConvert<uint64_t> {
    static uint64_t from(lua_State* L, int i) { return luaTruncToUInt64(luaZevDetail::numberArg(L, i, "ulong")); }
    static int to(lua_State* L, uint64_t v) { return luaZevDetail::pushNumber(L, static_cast<double>(v)); }
};
template <>
struct LuaConvert<float> {
    static float from(lua_State* L, int i) { return static_cast<float>(luaZevDetail::numberArg(L, i, "float")); }
    static int to(lua_State* L, float v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<double> {
    static double from(lua_State* L, int i) { return luaZevDetail::numberArg(L, i, "double"); }
    static int to(lua_State* L, double v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<bool> {
    static bool from(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TBOOLEAN) luaWarnWrongType(L, i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static int to(lua_State* L, bool v) {
        lua_pushboolean(L, v);
        return 1;
    }
};
template <>
struct LuaConvert<const char*> {
    static const char* from(lua_State* L, int i) {
        const char* text = lua_tolstring(L, i, nullptr);
        if (!text) luaWarnWrongType(L, i, "const char*");
        return text;
    }
    static int to(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
        return 1;
    }
};
template <>
struct LuaConvert<char*> {
    static char* from(lua_State* L, int i) {
        const char* text = lua_tolstring(L, i, nullptr);
        if (!text) luaWarnWrongType(L, i, "char*");
        return const_cast<char*>(text);
    }
    static int to(lua_State* L, const char* v) { return LuaConvert<const char*>::to(L, v); }
};
template <>
struct LuaConvert<std::string> {
    static int to(lua_State* L, const std::string& v) {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
};
template <>
struct LuaConvert<Vec2> {
    static Vec2 from(lua_State* L, int i) { return luaToVec2(L, i); }
    static int to(lua_State* L, const Vec2& v) { return luaPushVec2(L, v); }
};
template <>
struct LuaConvert<LuaRef> {
    static LuaRef from(lua_State* L, int i) { return LuaRef{obtainLuaRef(L, i)}; }
    static int to(lua_State* L, LuaRef v) { return pushLuaRef(L, v.ref); }
};

// Program enumerations travel as numbers.
template <class E>
struct LuaConvert<E, std::enable_if_t<std::is_enum_v<E>>> {
    static E from(lua_State* L, int i) {
        return static_cast<E>(luaTruncToInt32(luaZevDetail::numberArg(L, i, "number")));
    }
    static int to(lua_State* L, E v) { return luaZevDetail::pushNumber(L, static_cast<double>(v)); }
};

// Pointers to exported classes: userdata holding a non-owning LuaPtrContainer.
template <LuaExportedClass T>
struct LuaConvert<T*> {
    static T* from(lua_State* L, int i) { return static_cast<T*>(luaToObject(L, i, LuaClassTraits<T>::info)); }
    static int to(lua_State* L, T* v) { return luaPushObject(L, v, LuaClassTraits<T>::info.metatable); }
};

// Values of exported value types: userdata holding a copy of the value.
template <LuaExportedClass T>
struct LuaConvert<T> {
    static_assert(alignof(LuaValueTypeContainer<T>) <= alignof(double), "script userdata are 8-byte aligned");
    static T from(lua_State* L, int i) {
        void* value = luaToValue(L, i, LuaClassTraits<T>::info);
        return value ? *static_cast<T*>(value) : T{};
    }
    static int to(lua_State* L, const T& v) {
        void* memory = lua_newuserdata(L, sizeof(LuaValueTypeContainer<T>));
        new (memory) LuaValueTypeContainer<T>(v);
        lua_getfield(L, LUA_REGISTRYINDEX, LuaClassTraits<T>::info.metatable);
        lua_setmetatable(L, -2);
        return 1;
    }
};

// Reads the value at a stack position as T; a wrong script type is logged with a traceback and
// converted anyway (never a script error).
template <class T>
T fromLua(lua_State* L, int index) {
    return LuaConvert<T>::from(L, index);
}

// Pushes exactly one value and answers 1.
template <class T>
int toLua(lua_State* L, const T& value) {
    using Plain = std::decay_t<T>;
    if constexpr (std::is_same_v<Plain, char*> || std::is_same_v<Plain, const char*>)
        return LuaConvert<const char*>::to(L, value);
    else
        return LuaConvert<Plain>::to(L, value);
}

// ---------------------------------------------------------------------------------------------
// Calls into scripts

// Protected call of the function below the n arguments on the top, with a traceback handler.
// On failure: r nils below the error text, which stays on top; the error goes to the error callback.
int callLuaProtected(lua_State* L, int numArgs, int numResults);
int pcallMessageHandler(lua_State* L);
void reportLuaError(lua_State* L);
// Pushes the traceback text of L1's stack onto L.
void luaTraceback(lua_State* L, lua_State* L1);
void debugPrintLuaTraceback(lua_State* L);
// The current script stack as text, "" when no script runs (the assertions' additional info).
std::string luaCurrentScriptStack();

bool hasLuaProc(const char* table, const char* name);

namespace luaZevDetail {

// Push a native lookup function and its keys; the lookup runs inside the protected call.
void pushNamedCall(lua_State* L, const char* table, const char* name);
void pushRefCall(lua_State* L, int ref, const char* name);
// Logs the failure text on the stack top with `format` (name and/or text) and pops it.
void logCallFailure(lua_State* L, int level, const char* function, const char* format, const char* name);

template <class R>
R resultOnTop(lua_State* L) {
    static_assert(!std::is_pointer_v<R> || !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<R>>, char>,
                  "a text result would not outlive the call; use std::string");
    if constexpr (std::is_same_v<R, std::string>) {
        const char* text = fromLua<const char*>(L, -1);
        return text ? std::string(text) : std::string();
    } else {
        return fromLua<R>(L, -1);
    }
}

}  // namespace luaZevDetail

// Calls the function `name` (of the global table `table` when that exists) and drops its results.
template <class... Args>
void callLuaProc(const char* table, const char* name, const Args&... args) {
    static_assert(sizeof...(Args) <= 3);
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    const int top = lua_gettop(L);
    luaZevDetail::pushNamedCall(L, table, name);
    (toLua(L, args), ...);
    if (callLuaProtected(L, 2 + sizeof...(Args), 0) != 0)
        luaZevDetail::logCallFailure(L, elWarning, "callLuaProc",
                                     sizeof...(Args) == 0 ? "callLuaProc error: %s %s\n" : "%s %s\n", name);
    lua_settop(L, top);
}

// As callLuaProc, with one result converted to R (R's default after a failure, with its warning).
template <class R, class... Args>
R callLuaFunc(const char* table, const char* name, const Args&... args) {
    static_assert(sizeof...(Args) <= 6);
    lua_State* L = luaZev::getLuaState();
    if (!L) return R{};
    const int top = lua_gettop(L);
    luaZevDetail::pushNamedCall(L, table, name);
    (toLua(L, args), ...);
    if (callLuaProtected(L, 2 + sizeof...(Args), 1) != 0)
        luaZevDetail::logCallFailure(L, elWarning, "callLuaFunc", "%s %s\n", name);
    R result = luaZevDetail::resultOnTop<R>(L);
    lua_settop(L, top);
    return result;
}

// Calls the method `name` of the table held under `ref`, the table passed first, and drops the results.
template <class... Args>
void callLuaObjProc(int ref, const char* name, const Args&... args) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return;
    const int top = lua_gettop(L);
    luaZevDetail::pushRefCall(L, ref, name);
    (toLua(L, args), ...);
    if (callLuaProtected(L, 2 + sizeof...(Args), 0) != 0) {
        if constexpr (sizeof...(Args) == 0)
            luaZevDetail::logCallFailure(L, elError, "callLuaObjProc", "callLuaObjProc error: %s %s\n", name);
        else
            luaZevDetail::logCallFailure(L, elError, "callLuaObjProc", "%s\n", nullptr);
    }
    lua_settop(L, top);
}

template <class R, class... Args>
R callLuaObjFunc(int ref, const char* name, const Args&... args) {
    lua_State* L = luaZev::getLuaState();
    if (!L) return R{};
    const int top = lua_gettop(L);
    luaZevDetail::pushRefCall(L, ref, name);
    (toLua(L, args), ...);
    if (callLuaProtected(L, 2 + sizeof...(Args), 1) != 0)
        luaZevDetail::logCallFailure(L, elError, "callLuaObjFunc", "callLuaObjFunc error: %s\n", nullptr);
    R result = luaZevDetail::resultOnTop<R>(L);
    lua_settop(L, top);
    return result;
}
