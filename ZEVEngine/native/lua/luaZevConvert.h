#pragma once

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/math/vec2.h"

// Conversions between the script stack and program values: fromLua reads a value where it stands,
// toLua pushes exactly one. A script value of the wrong type is logged with a traceback and
// converted anyway, never raised as a script error. A number is never wrong for a number type: an integer is the
// number cut toward zero; int, long and ulong stop at their bounds, uint, short and ushort keep the low bits of the
// number cut to a 64-bit integer (so -1 is 4294967295 as a uint). A NaN gives 0, and an infinity or a number beyond
// 64 bits takes the 64-bit bound first. An enumeration reads as an integer of its underlying type; the program
// checks its own bounds. Floats keep NaN and infinities (the program refuses the positions and sizes it cannot
// use); a value beyond a float's range becomes the infinity of its sign.

// ---------------------------------------------------------------------------------------------
// Helpers behind the converters (luaZevConvert.cpp)

// Marks a class's metatable (at tableIndex) as the metatable of `cls`.
void luaSetClassInfo(lua_State* L, int tableIndex, const LuaClassInfo& cls);
// Pushes the class table of the class whose userdata carry the registry metatable `metatable`; true when it was
// made here. The class table holds the methods and constants and is its own __index; the metatable stays hidden
// from scripts (getmetatable gives the class table), looks methods up in the class table and holds the
// metamethods, so a script that changes a class table never changes a finalizer.
bool luaPushClassTable(lua_State* L, const char* metatable);
// Sets a method of the class whose class table is on the top: in the class table, and a metamethod ("__gc") in
// the metatable `metatable` too.
void luaSetClassMethod(lua_State* L, const char* metatable, const char* name, lua_CFunction function);
// Logs "function must return a <expected>, actual return type is [<type>]\n" and the traceback.
void luaWarnWrongType(lua_State* L, int index, const char* expected);
// The object of an exported-class argument: null for nil, a foreign value, another class or a gone object.
void* luaToObject(lua_State* L, int index, const LuaClassInfo& cls);
// The object of any program userdata (whatever its class): null, after the logged complaint, for a value that is
// neither nil nor such a userdata.
void* luaToAnyObject(lua_State* L, int index);
// The held value of a value-type argument: null (after the logged complaint) when there is none.
void* luaToValue(lua_State* L, int index, const LuaClassInfo& cls);
int luaPushVec2(lua_State* L, const Vec2& value);
Vec2 luaToVec2(lua_State* L, int index);
// The text at index with its length; "" (after the logged complaint) for a value that is no text.
std::string_view luaToText(lua_State* L, int index, const char* expected);


// Pushes an object as the class named by `metatable` (used where the class is chosen at run time).
template <class T>
int luaPushObject(lua_State* L, T* object, const char* metatable) {
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    void* memory = lua_newuserdata(L, sizeof(LuaPtrContainer));
    auto* container = new (memory) LuaPtrContainer(object);
    if (!luaTrackObject(*container, object)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return 1;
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

// A script number cut toward zero to a 64-bit integer: NaN gives 0, a number beyond the type the bound it passes.
inline int64_t truncToInt64(double value) {
    if (value != value) return 0;
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// A script number as the integer type I: 32-bit signed and 64-bit types stop at their bounds (negative numbers give
// 0 as a ulong), narrower and unsigned 32-bit types keep the low bits of the 64-bit cut.
template <class I>
I integerFromNumber(double value) {
    if constexpr (std::is_same_v<I, uint64_t>) {
        if (!(value > 0)) return 0;
        if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
        return static_cast<uint64_t>(value);
    } else if constexpr (std::is_same_v<I, int64_t>) {
        return truncToInt64(value);
    } else if constexpr (std::is_same_v<I, int32_t>) {
        const int64_t cut = truncToInt64(value);
        return static_cast<int32_t>(std::clamp<int64_t>(cut, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    } else {
        static_assert(sizeof(I) <= sizeof(int32_t), "a wider integer has its own rule");
        return static_cast<I>(truncToInt64(value));
    }
}

// The number at index as the integer type I; 0 (after the warning) when it is no number.
template <class I>
I integerArg(lua_State* L, int index, const char* expected) {
    const lua_Number value = lua_tonumber(L, index);
    if (value == 0 && !lua_isnumber(L, index)) luaWarnWrongType(L, index, expected);
    return integerFromNumber<I>(value);
}

// A script number as a float: beyond the float's range, the infinity of its sign (NaN stays NaN).
inline float toFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) return std::numeric_limits<float>::infinity();
    if (value < -kLargest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The number at index as a float or double; 0 (after the warning) when it is no number.
inline double floatArg(lua_State* L, int index, const char* expected) {
    const lua_Number value = lua_tonumber(L, index);
    if (value == 0 && !lua_isnumber(L, index)) luaWarnWrongType(L, index, expected);
    return value;
}

inline int pushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

inline int pushText(lua_State* L, std::string_view text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// How many script results a program result type takes: a tuple or pair one per element, else one.
template <class T>
struct ResultCount : std::integral_constant<int, 1> {
    static constexpr bool kSeveral = false;
};
template <class... T>
struct ResultCount<std::tuple<T...>> : std::integral_constant<int, sizeof...(T)> {
    static constexpr bool kSeveral = true;
};
template <class A, class B>
struct ResultCount<std::pair<A, B>> : std::integral_constant<int, 2> {
    static constexpr bool kSeveral = true;
};

}  // namespace luaZevDetail

// Integers by their width and sign, with the name their warning gives them.
template <class I, const char* Name>
struct LuaConvertInteger {
    static I from(lua_State* L, int i) { return luaZevDetail::integerArg<I>(L, i, Name); }
    static int to(lua_State* L, I v) { return luaZevDetail::pushNumber(L, static_cast<double>(v)); }
};
namespace luaZevDetail {
inline constexpr char kIntName[] = "int";
inline constexpr char kUIntName[] = "uint";
inline constexpr char kShortName[] = "short";
inline constexpr char kUShortName[] = "ushort";
inline constexpr char kLongName[] = "long";
inline constexpr char kULongName[] = "ulong";
}  // namespace luaZevDetail
template <>
struct LuaConvert<int32_t> : LuaConvertInteger<int32_t, luaZevDetail::kIntName> {};
template <>
struct LuaConvert<uint32_t> : LuaConvertInteger<uint32_t, luaZevDetail::kUIntName> {};
template <>
struct LuaConvert<int16_t> : LuaConvertInteger<int16_t, luaZevDetail::kShortName> {};
template <>
struct LuaConvert<uint16_t> : LuaConvertInteger<uint16_t, luaZevDetail::kUShortName> {};
// Script numbers are doubles: 64-bit values travel exactly up to 2^53.
template <>
struct LuaConvert<int64_t> : LuaConvertInteger<int64_t, luaZevDetail::kLongName> {};
template <>
struct LuaConvert<uint64_t> : LuaConvertInteger<uint64_t, luaZevDetail::kULongName> {};
template <>
struct LuaConvert<float> {
    static float from(lua_State* L, int i) { return luaZevDetail::toFloat(luaZevDetail::floatArg(L, i, "float")); }
    static int to(lua_State* L, float v) { return luaZevDetail::pushNumber(L, v); }
};
template <>
struct LuaConvert<double> {
    static double from(lua_State* L, int i) { return luaZevDetail::floatArg(L, i, "double"); }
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
// Texts with their length (zero bytes kept). A view stays valid while its value is on the stack.
template <>
struct LuaConvert<std::string> {
    static std::string from(lua_State* L, int i) { return std::string(luaToText(L, i, "string")); }
    static int to(lua_State* L, const std::string& v) { return luaZevDetail::pushText(L, v); }
};
template <>
struct LuaConvert<std::string_view> {
    static std::string_view from(lua_State* L, int i) { return luaToText(L, i, "string"); }
    static int to(lua_State* L, std::string_view v) { return luaZevDetail::pushText(L, v); }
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

// Program enumerations travel as numbers read as integers of their underlying type, which must be fixed: any value
// of that type is then a value of the enumeration.
template <class E>
struct LuaConvert<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(requires { E{std::underlying_type_t<E>{}}; },
                  "an enumeration that crosses to the scripts needs a fixed underlying type");
    static E from(lua_State* L, int i) {
        return static_cast<E>(luaZevDetail::integerArg<std::underlying_type_t<E>>(L, i, "number"));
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
