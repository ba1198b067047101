#pragma once

#include <lua.hpp>

// Checked versions of the standard functions whose work grows with their arguments or a table's size. Each charges
// the running call's limits (luaZevLimits.h) in proportion: one unit per byte of text it works on character by
// character, per 8 bytes it copies, per table element it moves or visits, per stack level it walks; and each refuses
// counts, positions, levels and options that do not fit what they address. Those that keep the library's behaviour
// call the library's own function, given as upvalue 1, in their own call (callLibraryFunction), so they cost what it
// costs beyond their bookkeeping.
namespace luaCosts {

// Calls the library's own function (upvalue 1) on the running function's stack and arguments; answers its results'
// count (on the top).
inline int callLibraryFunction(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(1))(L); }

int unpack(lua_State* L);           // own: positions within the integers, at most the stack's room of results
int tableInsert(lua_State* L);      // a position from 1 up; the elements moved
int tableRemove(lua_State* L);      // the elements moved
int tableMaxn(lua_State* L);        // own: the table's entries
int upper(lua_State* L);            // own: the text's length
int lower(lua_State* L);            // own: the text's length
int sub(lua_State* L);              // own: the part it gives, as a copy
int chargeFirstText(lua_State* L);  // reverse, tonumber, os.date: the first argument's length
int chargeTextResults(lua_State* L);  // read: the texts it gives, as copies
int concat(lua_State* L);           // own: table.concat, its text charged as it grows, and the elements it visits
int format(lua_State* L);           // string.format: the longest text it can make; a long one made a directive
                                    // at a time, charged as it grows
int collectGarbage(lua_State* L);   // own: "collect" and "step" as charged steps of the collector, "count"; the
                                    // tuning options refused
int setEnvironment(lua_State* L);   // setfenv, but never the thread's globals (level 0)
int getInfo(lua_State* L);          // debug.getinfo: '>' refused; a level outside the integers has no information;
                                    // a native level's function only when it is one for scripts
int traceback(lua_State* L);        // own: debug.traceback from level 0 up, at most 22 levels shown
int doNothing(lua_State* L);        // print: scripts write no log

}  // namespace luaCosts
