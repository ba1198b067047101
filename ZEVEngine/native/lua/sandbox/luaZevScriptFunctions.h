#pragma once

#include <lua.hpp>

// The native functions scripts are meant to call: those a fresh state offers them once its libraries and the
// program's interface are in place, found as a script finds them without a call (the globals, the tables and
// metatables reachable from there, as getmetatable gives them). The program's own natives (its call trampolines,
// its message and error handlers, the libraries' originals behind their checked versions) are not among them, and
// a script's reach to a function it was given no name for (debug.getinfo at a native level) asks here.
namespace luaScriptFunctions {

// Remembers the state's functions for scripts; called once its interface is registered.
void remember(lua_State* L);
// Whether the value at index is a native function scripts are meant to call.
bool isForScripts(lua_State* L, int index);

}  // namespace luaScriptFunctions
