#pragma once

struct lua_State;

// coroutine.resume and coroutine.wrap as the library's, with the resumed coroutine known to the call's limits: the
// deadline's watch reaches it, and a call stopped inside it is stopped in its resumer too.
namespace luaCoroutines {

int resume(lua_State* L);
int wrap(lua_State* L);

}  // namespace luaCoroutines
