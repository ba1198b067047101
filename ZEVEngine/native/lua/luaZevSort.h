#pragma once

struct lua_State;

// Replaces table.sort with the library's own sort whose native comparisons count toward the running call's
// instruction limit: without an order function (or with a native one) the library compares inside one native call,
// so a crafted array could keep it comparing for a time quadratic in its length. The order and the errors are the
// library's.
void luaOpenBoundedSort(lua_State* L);
