#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

// Test helpers over a real script state: run a chunk, read an expression, take the lines a prelude recorded.
namespace support {

// Runs the chunk; a load or run error is a test failure carrying the script's message.
bool runLua(lua_State* L, const std::string& code);
// The expression's value as text ("nil", "true", numbers as the script prints them); "<error>" on failure.
std::string evalLua(lua_State* L, const std::string& expression);
// The strings of the global list `heard`, oldest first; the list is emptied.
std::vector<std::string> takeHeard(lua_State* L);

}  // namespace support
