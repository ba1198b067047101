#pragma once

#include <cstdint>

struct lua_State;

// What one script state may take. While a call from the program into the scripts runs, the state's
// allocator refuses to grow its heap past the memory limit, or one block (a text, a table's part) past the block
// limit (the script sees a memory error), and an instruction-count hook stops the call once it has run past the
// instruction limit or the time limit, with a script error naming the script and function. What the call allocates
// counts toward the instruction limit too (one unit per 16 bytes), so an operator that copies a long text is not
// free; one that copies or compares texts without allocating is bounded by the time limit. The limits are
// settings, read when the state is made.
namespace luaLimits {

// A new state with the capped allocator and the count hook; null when none can be made.
lua_State* newState();
// Closes a state made by newState and frees its limits.
void closeState(lua_State* L);

// Counts work done by native functions for the scripts (in units of about one instruction) toward the running
// call's limit; past it, the call is stopped as the count hook stops it.
void chargeWork(lua_State* L, int64_t units);
// Bytes a native function copies (a memory copy or search) per unit of work: a copy costs far less per byte than an
// instruction, work character by character about one unit per byte.
constexpr int64_t kCopiedBytesPerUnit = 8;
inline void chargeCopy(lua_State* L, int64_t bytes) { chargeWork(L, bytes / kCopiedBytesPerUnit); }

// Asked by the program's call trampolines with the function they are about to call (at fnIndex) and the names
// they found it by (table may be null): false when the function is no longer called because its outermost calls
// were stopped at the instruction limit several times in a row (logged once, with its name). A call that is not
// stopped clears the function's count.
bool admitCall(lua_State* L, int fnIndex, const char* table, const char* name);

// Brackets a call from the program into the scripts; a call made from inside another counts toward the
// outermost one.
void enterScriptCall(lua_State* L);
void leaveScriptCall(lua_State* L);

// Given the message of a memory error on the top of the stack: replaces it with the reason when the error came from
// a block refused for the block limit (the script, its function and the sizes).
void explainMemoryError(lua_State* L);

}  // namespace luaLimits
