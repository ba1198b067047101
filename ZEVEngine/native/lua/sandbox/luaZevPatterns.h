#pragma once

struct lua_State;

// string.find, string.match, string.gmatch, string.gsub and string.rep whose work is bounded: the matcher's recursion
// is capped (a deeper pattern is the script error "pattern too complex"); its steps, the bytes its back-references
// compare, the replacement gsub walks at each match and what it copies there, and a plain search's bytes count toward
// the running call's limits as they go; string.rep is charged the length of its result (as a copy) before it makes it.
// The pattern language is the library's own.
namespace luaPatterns {

int find(lua_State* L);
int match(lua_State* L);
int gmatch(lua_State* L);
int gsub(lua_State* L);
int rep(lua_State* L);

}  // namespace luaPatterns
