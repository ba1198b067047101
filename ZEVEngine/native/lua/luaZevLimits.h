#pragma once

struct lua_State;

// What one script state may take. While a call from the program into the scripts runs, the state's
// allocator refuses to grow its heap past the memory limit (the script sees a memory error) and an
// instruction-count hook stops the call once it has run past the instruction limit, with a script error
// naming the script and function. Both limits are settings, read when the state is made.
namespace luaLimits {

// A new state with the capped allocator and the count hook; null when none can be made.
lua_State* newState();
// Closes a state made by newState and frees its limits.
void closeState(lua_State* L);

// Brackets a call from the program into the scripts; a call made from inside another counts toward the
// outermost one.
void enterScriptCall(lua_State* L);
void leaveScriptCall(lua_State* L);

}  // namespace luaLimits
