#pragma once

struct lua_State;

// xpcall(f, handler): the library's, except that the handler is not run for the stop of a call past its limits. The
// library runs a handler for an error raised in a hook with the hooks off, so a handler that loops, reached by a
// stop, would never be stopped itself; the stop's message is the error instead.
namespace luaXpcall {

int xpcall(lua_State* L);

}  // namespace luaXpcall
