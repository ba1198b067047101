#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

// Test helpers over a real script state: run a chunk, read an expression, take the lines a prelude recorded.
namespace support {

// Runs the chunk; a load or run error is a test failure carrying the script's message.
bool runLua(lua_State* L, const std::string& code);
// The chunk's first result as text ("nil" when it has none, numbers as the script prints them); on a load or run
// error, a test failure carrying the script's message and "<error>".
std::string evalLuaChunk(lua_State* L, const std::string& chunk);
// The expression's value as text, as evalLuaChunk answers it.
std::string evalLua(lua_State* L, const std::string& expression);
// The message of the chunk's load or run error, not handed to the error callback; "" and a test failure when it
// runs.
std::string luaError(lua_State* L, const std::string& chunk);
// The strings of the global list `heard`, oldest first; the list is emptied.
std::vector<std::string> takeHeard(lua_State* L);

}  // namespace support
