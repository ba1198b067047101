#pragma once

#include <lua.hpp>

// Checked versions of the standard functions whose work grows with their arguments or a table's size. Each charges
// the running call's instruction limit (luaZevLimits.h) in proportion: one unit per byte of text it works on
// character by character, per 8 bytes it copies, per table element it moves or visits; and each refuses counts,
// positions and ranges that do not fit what they address. Those that keep the library's behaviour call the
// library's own function, given as upvalue 1.
namespace luaCosts {

int unpack(lua_State* L);           // own: positions within the integers, at most the stack's room of results
int tableInsert(lua_State* L);      // a position from 1 up; the elements moved
int tableRemove(lua_State* L);      // the elements moved
int tableMaxn(lua_State* L);        // own: the table's entries
int chargeFirstText(lua_State* L);  // upper, lower, reverse, tonumber, os.date: the first argument's length
int chargeTextResults(lua_State* L);  // sub, format, concat, read: the texts it gives, as copies
int collectGarbage(lua_State* L);   // own: "collect" and "step" the heap's size, "count"; the tuning options refused
int setEnvironment(lua_State* L);   // setfenv, but never the thread's globals (level 0)
int doNothing(lua_State* L);        // print: scripts write no log

}  // namespace luaCosts
