#pragma once

#include <cstddef>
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
// instance method then does not run and answers nil; so does a handle whose object is gone (back in
// its pool, or a destroyed or revoked lifetime::LiveObject), after a logged warning. Every other argument
// is converted with fromLua: a left-out argument is no default, it warns and converts as a wrong one does.
//
//   {"getLevel", luaMethod<&Building::getLevel, Barracks>},  // re-exported for a derived class
//
// A result of std::tuple or std::pair type gives the script that many results.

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

// The argument types a script passes where they differ from the exported function's own: a model method that
// takes an enumeration as a plain number reads it as the enumeration, with the enumeration's complaint.
//   {"canTechUpgrade", luaMethod<&TechCenter::canTechUpgrade, LuaArgs<techs::TechType>>},
template <class... A>
struct LuaArgs {};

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

// The options of an export, in any order: the class it is exported for (luaMethod only) and the argument types
// the script passes.
template <class T>
struct IsArgs : std::false_type {};
template <class... A>
struct IsArgs<LuaArgs<A...>> : std::true_type {};

template <class Option, class Otherwise>
struct ArgsOption {
    using Type = Otherwise;
};
template <class... A, class Otherwise>
struct ArgsOption<LuaArgs<A...>, Otherwise> {
    using Type = std::tuple<A...>;
};

template <class SignatureSelf, class SignatureArgs, class... Options>
struct ExportOptions {
    using Self = SignatureSelf;
    using Args = SignatureArgs;
};
template <class SignatureSelf, class SignatureArgs, class Option, class... Rest>
struct ExportOptions<SignatureSelf, SignatureArgs, Option, Rest...> {
    using Next = ExportOptions<SignatureSelf, SignatureArgs, Rest...>;
    using Self = std::conditional_t<IsArgs<Option>::value, typename Next::Self, Option>;
    using Args = typename ArgsOption<Option, typename Next::Args>::Type;
    static_assert(std::tuple_size_v<Args> == std::tuple_size_v<SignatureArgs>,
                  "LuaArgs names one type per parameter");
};

template <class A>
using ArgValue = std::remove_cvref_t<A>;

// One converted argument; the arguments of a call are an aggregate with one of these per position
// (lighter to compile than a std::tuple).
template <size_t I, class V>
struct ArgSlot {
    V value;
};
template <class Indices, class... V>
struct ArgValues;
template <size_t... I, class... V>
struct ArgValues<std::index_sequence<I...>, V...> : ArgSlot<I, V>... {};

template <size_t I, class V>
V& argAt(ArgSlot<I, V>& slot) {
    return slot.value;
}

template <class Args>
struct ArgReader;
template <class... A>
struct ArgReader<std::tuple<A...>> {
    using Indices = std::index_sequence_for<A...>;
    using Values = ArgValues<Indices, ArgValue<A>...>;

    // Braced initialisation reads the arguments left to right, so warnings come in order.
    template <size_t... I>
    static Values read([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        return Values{ArgSlot<I, ArgValue<A>>{fromLua<ArgValue<A>>(L, first + static_cast<int>(I))}...};
    }
    static Values read(lua_State* L, int first) { return read(L, first, Indices{}); }
};

// Pushes a result: one value, or each element of a tuple or pair; answers the count.
template <class R>
int pushResults(lua_State* L, const R& result) {
    if constexpr (ResultCount<R>::kSeveral)
        return std::apply([L](const auto&... value) { return (toLua(L, value) + ... + 0); }, result);
    else
        return toLua(L, result);
}

// The answer of an instance method without object: nothing, or nil.
template <class R>
int noObjectResult(lua_State* L) {
    if constexpr (std::is_void_v<R>) {
        return 0;
    } else {
        lua_pushnil(L);
        return 1;
    }
}

// Argument 1 of a method: null for a table (a call through the class table); any value but a
// userdata of the class named by `metatable` raises the library's argument error.
LuaPtrContainer* selfContainer(lua_State* L, const char* metatable);
// Logs that a method was called on a handle whose object is gone, with the traceback.
void warnGoneSelf(lua_State* L, const char* metatable);

// Each export instantiates only a thunk that makes its call from converted arguments; reading the
// stack and pushing results is shared by every export of the same signature, which keeps the code
// of thousands of exports small.
template <class R, class Values>
using FreeThunk = R (*)(Values& args);
template <class R, class Values>
using MemberThunk = R (*)(void* object, Values& args);

template <class Indices>
struct Thunks;
template <size_t... I>
struct Thunks<std::index_sequence<I...>> {
    template <auto Fn, class R, class Values>
    static R free([[maybe_unused]] Values& args) {
        return Fn(std::move(argAt<I>(args))...);
    }
    template <auto Fn, class Self, class R, class Values>
    static R member(void* object, [[maybe_unused]] Values& args) {
        if constexpr (std::is_member_function_pointer_v<decltype(Fn)>) {
            // The method's own class: a script class's method may be its base class's.
            using Owner = typename MethodSignature<decltype(Fn)>::Self;
            Owner* self = static_cast<Self*>(object);
            return (self->*Fn)(std::move(argAt<I>(args))...);
        } else {
            return Fn(static_cast<Self*>(object), std::move(argAt<I>(args))...);
        }
    }
};

// Reads the arguments from position `first` on, calls and pushes the results.
template <class R, class Reader>
int runFunction(lua_State* L, int first, FreeThunk<R, typename Reader::Values> thunk) {
    auto args = Reader::read(L, first);
    if constexpr (std::is_void_v<R>) {
        thunk(args);
        return 0;
    } else {
        return pushResults(L, thunk(args));
    }
}

// As runFunction for an instance method of the class named by `metatable`, object at position 1.
template <class R, class Reader>
int runMethod(lua_State* L, const char* metatable, MemberThunk<R, typename Reader::Values> thunk) {
    LuaPtrContainer* container = selfContainer(L, metatable);
    auto args = Reader::read(L, 2);
    if (!container) return noObjectResult<R>(L);
    void* object = container->getObject();
    if (!object) {
        warnGoneSelf(L, metatable);
        return noObjectResult<R>(L);
    }
    if constexpr (std::is_void_v<R>) {
        thunk(object, args);
        return 0;
    } else {
        return pushResults(L, thunk(object, args));
    }
}

template <auto Fn, class... Options>
int callFunction(lua_State* L, int first) {
    using Sig = FunctionSignature<decltype(Fn)>;
    using Opt = ExportOptions<void, typename Sig::Args, Options...>;
    static_assert(std::is_void_v<typename Opt::Self>, "a function takes argument types only");
    using R = typename Sig::Result;
    using Reader = ArgReader<typename Opt::Args>;
    using Values = typename Reader::Values;
    return runFunction<R, Reader>(L, first, &Thunks<typename Reader::Indices>::template free<Fn, R, Values>);
}

void appendClass(LuaClassExport& cls);

}  // namespace luaZevDetail

// A global function; its arguments start at position 1.
template <auto Fn, class... Options>
int luaFunction(lua_State* L) {
    return luaZevDetail::callFunction<Fn, Options...>(L, 1);
}

// An instance method: a member function, or a free function whose first parameter is the object.
// Options: the class it is exported for (by default the member's class or the first parameter's; a
// derived class re-exports its base class's methods so), and LuaArgs.
template <auto Fn, class... Options>
int luaMethod(lua_State* L) {
    using Sig = luaZevDetail::MethodSignature<decltype(Fn)>;
    using Opt = luaZevDetail::ExportOptions<typename Sig::Self, typename Sig::Args, Options...>;
    using Self = typename Opt::Self;
    using R = typename Sig::Result;
    using Reader = luaZevDetail::ArgReader<typename Opt::Args>;
    using Values = typename Reader::Values;
    return luaZevDetail::runMethod<R, Reader>(
        L, LuaClassTraits<Self>::info.metatable,
        &luaZevDetail::Thunks<typename Reader::Indices>::template member<Fn, Self, R, Values>);
}

// A class-level method of T: the object is checked, then ignored; arguments start at position 2.
template <class T, auto Fn, class... Options>
int luaStaticMethod(lua_State* L) {
    luaZevDetail::selfContainer(L, LuaClassTraits<T>::info.metatable);
    return luaZevDetail::callFunction<Fn, Options...>(L, 2);
}

// "__gc" of every class: releases the userdata's payload (a held value is destroyed; a pointed-to
// object is left alone, a live object's handle lets go of its cell).
template <class T>
int luaGc(lua_State* L) {
    if (LuaPtrContainer* container = luaZevDetail::selfContainer(L, LuaClassTraits<T>::info.metatable))
        container->release();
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
