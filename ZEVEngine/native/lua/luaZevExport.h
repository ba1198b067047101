#pragma once

#include <functional>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ZEVEngine/native/lua/luaZevPrivate.h"

// The export binder: wrappers whose argument and result conversions follow from the exported
// function's signature, and the registration of functions, classes and constants.
//
//   luaExportClass<Sprite>({
//       {"getPosition", luaMethod<&Sprite::getPosition>},
//       {"create", luaStaticMethod<Sprite, &spriteCreate>},
//   });
//   luaExportFunctions({{"file_isExists", luaFunction<&file::isExists>}});
//   luaExportConstants("file", {{"stData", file::stData}});
//
// A method checks its object (argument 1) with the library's type check: a userdata of another
// class is a script error. A call through the class table (argument 1 a table) has no object: an
// instance method then does not run and answers nil. Every other argument is converted with fromLua.

// Method table of an exported class: at most 223 methods, always closed by a null pair.
class LuaMethodTable {
public:
    static constexpr int kCapacity = 128 + 64 + 32;

    LuaMethodTable() { mRegs[0] = {nullptr, nullptr}; }
    // Appends a method; a full table is reported with the assertion "numRegs < (128+64+32)-1".
    void addMethod(const char* name, lua_CFunction function);
    const luaL_Reg* getRegs() const { return mRegs; }
    int getNumRegs() const { return mNumRegs; }

private:
    luaL_Reg mRegs[kCapacity];
    int mNumRegs = 0;
};

struct LuaClassExport {
    const LuaClassInfo* info;
    LuaMethodTable methods;
};

struct LuaConstant {
    const char* name;
    double value;
};

namespace luaZevDetail {

template <class F>
struct FunctionSignature;
template <class R, class... A>
struct FunctionSignature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FunctionSignature<R (*)(A...) noexcept> : FunctionSignature<R (*)(A...)> {};

// A member function, or a free function whose first parameter is the object.
template <class F>
struct MethodSignature;
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...)> {
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...) const> : MethodSignature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...) noexcept> : MethodSignature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MethodSignature<R (C::*)(A...) const noexcept> : MethodSignature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct MethodSignature<R (*)(C*, A...)> {
    using Result = R;
    using Self = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MethodSignature<R (*)(C*, A...) noexcept> : MethodSignature<R (*)(C*, A...)> {};

template <class A>
using ArgValue = std::remove_cvref_t<A>;

template <class Tuple>
struct ArgReader;
template <class... A>
struct ArgReader<std::tuple<A...>> {
    using Values = std::tuple<ArgValue<A>...>;
    // Braced initialisation reads the arguments left to right, so warnings come in order.
    template <size_t... I>
    static Values read([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        return Values{fromLua<ArgValue<A>>(L, first + static_cast<int>(I))...};
    }
    static Values read(lua_State* L, int first) { return read(L, first, std::index_sequence_for<A...>{}); }
};

template <class R, class Call>
int callAndPush(lua_State* L, Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return 0;
    } else {
        return toLua(L, call());
    }
}

template <class R>
int noObjectResult(lua_State* L) {
    if constexpr (std::is_void_v<R>) {
        return 0;
    } else {
        lua_pushnil(L);
        return 1;
    }
}

// Argument 1 of a method: null for a table (a call through the class table) or a gone object;
// any value but a userdata of T's own class raises the library's argument error.
template <class T>
T* checkSelf(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE) return nullptr;
    auto* container = static_cast<LuaPtrContainer*>(luaL_checkudata(L, 1, LuaClassTraits<T>::info.metatable));
    return static_cast<T*>(container->getObject());
}

// Calls a free function with the arguments from position `first` on and pushes its result.
template <auto Fn>
int callFunction(lua_State* L, int first) {
    using Sig = FunctionSignature<decltype(Fn)>;
    auto args = ArgReader<typename Sig::Args>::read(L, first);
    return callAndPush<typename Sig::Result>(L, [&]() -> decltype(auto) {
        return std::apply([](auto&... a) -> decltype(auto) { return Fn(std::move(a)...); }, args);
    });
}

void appendClass(LuaClassExport& cls);

}  // namespace luaZevDetail

// A global function; its arguments start at position 1.
template <auto Fn>
int luaFunction(lua_State* L) {
    return luaZevDetail::callFunction<Fn>(L, 1);
}

// An instance method of Self (by default the class of the member function or of the free
// function's first parameter; a derived class re-exports its base class's methods with Self set).
template <auto Fn, class Self = typename luaZevDetail::MethodSignature<decltype(Fn)>::Self>
int luaMethod(lua_State* L) {
    using Sig = luaZevDetail::MethodSignature<decltype(Fn)>;
    using R = typename Sig::Result;
    Self* object = luaZevDetail::checkSelf<Self>(L);
    auto args = luaZevDetail::ArgReader<typename Sig::Args>::read(L, 2);
    if (!object) return luaZevDetail::noObjectResult<R>(L);
    return luaZevDetail::callAndPush<R>(L, [&]() -> decltype(auto) {
        return std::apply([object](auto&... a) -> decltype(auto) { return std::invoke(Fn, object, std::move(a)...); },
                          args);
    });
}

// A class-level method of T: the object is checked, then ignored; arguments start at position 2.
template <class T, auto Fn>
int luaStaticMethod(lua_State* L) {
    luaZevDetail::checkSelf<T>(L);
    return luaZevDetail::callFunction<Fn>(L, 2);
}

// "__gc" of every class: releases the userdata's payload (a held value is destroyed; a pointed-to
// object is left alone).
template <class T>
int luaGc(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE) return 0;
    static_cast<LuaPtrContainer*>(luaL_checkudata(L, 1, LuaClassTraits<T>::info.metatable))->release();
    return 0;
}

template <LuaExportedClass T>
LuaClassExport& luaClassExport() {
    static LuaClassExport cls{&LuaClassTraits<T>::info, {}};
    return cls;
}

// Fills T's method table in the order given, adds "__gc" last and appends the class to "classes".
template <LuaExportedClass T>
void luaExportClass(std::initializer_list<luaL_Reg> methods) {
    LuaClassExport& cls = luaClassExport<T>();
    for (const luaL_Reg& method : methods) cls.methods.addMethod(method.name, method.func);
    cls.methods.addMethod("__gc", luaGc<T>);
    luaZevDetail::appendClass(cls);
}

// Appends global functions to "funcs", in the order given.
void luaExportFunctions(std::initializer_list<luaL_Reg> functions);

// Appends constants to "enums": fields of the global table `table` (made when missing; a class's
// table when it has a class's name), or plain globals when `table` is null.
void luaExportConstants(const char* table, std::initializer_list<LuaConstant> constants);
