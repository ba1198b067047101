#pragma once

struct lua_State;

// table.sort(t [, order]) over the library's own sort (upvalue 1), whose native comparisons count toward the running
// call's instruction limit: without an order function (or with a native one) the library compares inside one native
// call, so a crafted array could keep it comparing for a time quadratic in its length. A script order function runs
// as script code, which the instruction hook counts already. The order and the errors are the library's.
namespace luaSort {

int sort(lua_State* L);

}  // namespace luaSort
