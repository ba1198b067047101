#pragma once

struct lua_State;

// table.sort(t [, order]): the library's quicksort, its order and its errors, with each comparison charged to the
// running call's limits (a comparison of two texts by the bytes it may compare), so an array crafted against the
// quicksort, or one of long equal texts, is stopped at the call's deadline. A script order function runs as script
// code, stopped as any.
namespace luaSort {

int sort(lua_State* L);

}  // namespace luaSort
