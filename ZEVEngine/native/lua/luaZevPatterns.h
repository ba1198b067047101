#pragma once

struct lua_State;

// Replaces string.find, string.match, string.gmatch, string.gsub and string.rep with versions whose work is
// bounded: the matcher's recursion is capped (a deeper pattern is the script error "pattern too complex"), its
// steps count toward the running call's instruction limit, and string.rep spends no time on an empty result. The
// pattern language is the library's own.
void luaOpenBoundedStringFunctions(lua_State* L);
