#pragma once

struct lua_State;

// string.find, string.match, string.gmatch, string.gsub and string.rep whose work is bounded: the matcher's recursion
// is capped (a deeper pattern is the script error "pattern too complex"), its steps and a plain search's bytes (as a
// copy) count toward the running call's instruction limit, and string.rep is charged the length of its result (as a
// copy) before it makes it (nothing for an empty one). The pattern language is the library's own.
namespace luaPatterns {

int find(lua_State* L);
int match(lua_State* L);
int gmatch(lua_State* L);
int gsub(lua_State* L);
int rep(lua_State* L);

}  // namespace luaPatterns
