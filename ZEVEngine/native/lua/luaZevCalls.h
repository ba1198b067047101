#pragma once

#include <lua.hpp>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"

// Calls from the program into script functions, by global name, by global table and name, or by
// reference and method name. A call runs in protected mode with a traceback handler; its failure
// goes to the error callback and the log, never to the caller; the caller's frame is restored.

// Protected call of the function below the n arguments on the top, with a traceback handler.
// On failure: r nils below the error text, which stays on top; the error goes to the error callback.
int callLuaProtected(lua_State* L, int numArgs, int numResults);
int pcallMessageHandler(lua_State* L);
void reportLuaError(lua_State* L);
// Pushes the traceback text of L1's stack onto L.
void luaTraceback(lua_State* L, lua_State* L1);
// Logs an export's warning (a printf format) and then the script's traceback, unless it repeats a recent warning
// from the same place, which is counted instead (luaZevRepeats.h).
void luaScriptWarning(lua_State* L, const char* function, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same for a warning about the argument at index: each argument of one call is a place of its own, so one call
// with two wrong arguments logs both.
void luaArgumentWarning(lua_State* L, int index, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The current script stack as text, "" when no script runs (the assertions' additional info).
std::string luaCurrentScriptStack();

bool hasLuaProc(const char* table, const char* name);

// Told of every call from the program into a script function as the call starts, inside its protected call, before
// the function runs (the fault-search targets act there). The default observer does nothing.
namespace script_call_observer {

struct Observer {
    // table: the global table the function was looked up in, or nullptr; ref: the reference of the object whose
    // method is called, 0 for a call by name.
    void (*onCall)(lua_State* L, const char* table, const char* name, int ref);
};
void install(const Observer& observer);
void remove();
// The installed observer, or the default.
const Observer& current();

}  // namespace script_call_observer

namespace luaZevDetail {

// The deepest level of L1's stack (0: only the running function), found in halving steps.
int countLevels(lua_State* L1);
// Push a native lookup function and its keys; the lookup runs inside the protected call.
void pushNamedCall(lua_State* L, const char* table, const char* name);
void pushRefCall(lua_State* L, int ref, const char* name);
// Pushes "function '<name>'" for the function at fnIndex when a global, or a field of a global table, holds it;
// false (stack unchanged) when none does.
bool pushGlobalFuncName(lua_State* L, int fnIndex);
// Logs the failure text on the stack top with `format` (name and/or text), unless it repeats the last one
// logged, and pops it.
void logCallFailure(lua_State* L, int level, const char* function, const char* format, const char* name);

template <class R>
R resultAt(lua_State* L, int index) {
    static_assert(!std::is_pointer_v<R> || !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<R>>, char>,
                  "a text result would not outlive the call; use std::string");
    static_assert(!std::is_same_v<R, std::string_view>, "a text result would not outlive the call; use std::string");
    return fromLua<R>(L, index);
}

template <class R, size_t... I>
R resultsOnTop(lua_State* L, std::index_sequence<I...>) {
    constexpr int count = static_cast<int>(sizeof...(I));
    // Braced initialisation reads the results first to last, so warnings come in order.
    return R{resultAt<std::tuple_element_t<I, R>>(L, static_cast<int>(I) - count)...};
}

// The r results on the top converted to R: one value, or a tuple or pair of several.
template <class R>
R resultOnTop(lua_State* L) {
    if constexpr (ResultCount<R>::kSeveral)
        return resultsOnTop<R>(L, std::make_index_sequence<ResultCount<R>::value>{});
    else
        return resultAt<R>(L, -1);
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

// As callLuaProc, with the result converted to R; a std::tuple or std::pair R takes that many results.
// After a failure R's default, with its warning.
template <class R, class... Args>
R callLuaFunc(const char* table, const char* name, const Args&... args) {
    static_assert(sizeof...(Args) <= 6);
    lua_State* L = luaZev::getLuaState();
    if (!L) return R{};
    const int top = lua_gettop(L);
    luaZevDetail::pushNamedCall(L, table, name);
    (toLua(L, args), ...);
    if (callLuaProtected(L, 2 + sizeof...(Args), luaZevDetail::ResultCount<R>::value) != 0)
        luaZevDetail::logCallFailure(L, elWarning, "callLuaFunc", "%s %s\n", name);
    R result = luaZevDetail::resultOnTop<R>(L);
    lua_settop(L, top);
    return result;
}

// Calls the method `name` of the table held under `ref`, the table passed first, and drops the results.
// No call is made through a dropped reference (LUA_NOREF, LUA_REFNIL): an object that ends drops its table's
// reference, and from then on it gets no calls, whoever asks.
template <class... Args>
void callLuaObjProc(int ref, const char* name, const Args&... args) {
    lua_State* L = luaZev::getLuaState();
    if (!L || ref <= 0) return;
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
    if (!L || ref <= 0) return R{};
    const int top = lua_gettop(L);
    luaZevDetail::pushRefCall(L, ref, name);
    (toLua(L, args), ...);
    if (callLuaProtected(L, 2 + sizeof...(Args), luaZevDetail::ResultCount<R>::value) != 0)
        luaZevDetail::logCallFailure(L, elError, "callLuaObjFunc", "callLuaObjFunc error: %s\n", nullptr);
    R result = luaZevDetail::resultOnTop<R>(L);
    lua_settop(L, top);
    return result;
}
