#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

// What one script state may take. While a call from the program into the scripts runs, the state's allocator refuses
// to grow its heap past the memory limit, or one block (a text, a table's part) past the block limit (the script sees
// a memory error), and the call is stopped, with a script error naming the script and function, once it runs past its
// deadline: its own time limit, or what is left of the frame's budget for scripts, whichever ends first. Every call of
// one frame (callbacks, page updates, the program's lookups of script tables) draws from that one budget; once it is
// spent, the frame's further calls are refused (one logged error per function) until the next frame starts. The
// start-up and a page's first load have a larger budget of their own.
//
// The deadline is seen by all work: native functions charge what they do (chargeWork, in units of about one
// instruction) and the allocator what it gives, and both read the clock every so many units; bytecode is stopped by
// the count hook, which a watchdog sets once the deadline has passed (luaZevWatchdog.h), so no hook stands while a
// call is in time. An instruction limit, when set, counts the instructions too (the hook then stands). The limits are
// settings, read when the state is made; the budgets when a frame or a load starts.
namespace luaLimits {

// A new state with the capped allocator and the deadline's watch; null when none can be made.
lua_State* newState();
// Closes a state made by newState and frees its limits.
void closeState(lua_State* L);
// Whether a call from the program into the state is running (the program's frames below it still use the state).
bool isInCall(lua_State* L);

// Counts work done by native functions for the scripts toward the running call's limits; past its deadline (read
// every few thousand units) or its instruction limit, the call is stopped as the count hook stops it. Work below
// kSmallWork is not counted: one native call that does so little is bounded by itself, and what runs between such
// calls is bytecode, which the deadline's watch stops (native loops count their own steps and charge them in batches).
constexpr int64_t kSmallWork = 256;
void chargeBatch(lua_State* L, int64_t units);
inline void chargeWork(lua_State* L, int64_t units) {
    if (units >= kSmallWork) chargeBatch(L, units);
}
// Work the engine's own modules do for the call running on this thread, where no state is at hand (the text layout
// below the binding): counted toward the call's limits as chargeWork counts it. False once the call is past its
// deadline or instruction limit: the work then ends early with its own failure, and the call is stopped at its next
// instruction. True while no call runs on this thread (the engine's own work is not a script's).
bool chargeRunningCall(int64_t units);
// Bytes a native function copies or compares (a memory copy or search) per unit of work: a copy costs far less per
// byte than an instruction, work character by character about one unit per byte.
constexpr int64_t kCopiedBytesPerUnit = 8;
inline void chargeCopy(lua_State* L, int64_t bytes) { chargeWork(L, bytes / kCopiedBytesPerUnit); }

// Native memory made for the scripts (luaZevScriptMemory.h) counts on the state's account with its heap: a charge
// that would take the two past the memory limit is refused (whether or not a call runs: only exports charge).
bool fitsNative(lua_State* L, size_t bytes);
bool chargeNative(lua_State* L, size_t bytes);
void refundNative(lua_State* L, size_t bytes);

// Asked by the program's call trampolines with the function they are about to call (at fnIndex) or the value they
// look it up by (a lookup of a script table, which may run the table's __index), and the names they found it by
// (table may be null): false when it is no longer called because its outermost calls were stopped at their deadline
// or instruction limit several times in a row (logged once, with its name). A call that is not stopped clears the
// count.
bool admitCall(lua_State* L, int fnIndex, const char* table, const char* name);

// Brackets a call from the program into the scripts; a call made from inside another counts toward the outermost
// one. False (nothing to leave) when the frame's budget for scripts is spent: the call is not made.
bool enterScriptCall(lua_State* L);
void leaveScriptCall(lua_State* L);
// Logs, once per frame and name, that the call of `name` was refused for the spent budget.
void logRefusedCall(const char* name);

// A frame starts: a fresh budget for its script calls; it ends once the frame's step is over. A load starts: the
// larger load budget, from now on, until the next frame starts, for the first load of each kind (`load` names it:
// a script file's path, a scene's build) in the program's run; all loads of one frame share that one budget, and a
// load made again runs under the frame's. A state made outside a running frame (the program's start-up) has the
// load's budget.
void startFrame();
void endFrame();
void startLoad(const char* load);

// Nanoseconds on the limits' clock: the steady clock, or the given one (tests); null restores the steady clock. The
// watchdog runs on the steady clock only: under another clock the hook stands, at a short interval, while calls run.
// Set before a state is made.
using Clock = int64_t (*)();
void setClock(Clock clock);
int64_t now();

// The last outermost call on the limits' clock: its start, its deadline, and its end (0 while it runs).
struct CallTimes {
    int64_t start = 0;
    int64_t deadline = 0;
    int64_t end = 0;
};
CallTimes lastCall(lua_State* L);

// Given the message of a memory error on the top of the stack: replaces it with the reason when the error came from
// a block refused for the block limit (the script, its function and the sizes).
void explainMemoryError(lua_State* L);

// Coroutines resumed by the scripts: the deadline's watch reaches the running one; a call stopped inside one is
// stopped in its resumer too (stopIfStopped, after the resume).
void enterCoroutine(lua_State* L, lua_State* co);
void leaveCoroutine(lua_State* L);
void stopIfStopped(lua_State* L);
// Whether the running call was stopped past its deadline or instruction limit (its stop is unwinding).
bool isStopped(lua_State* L);

}  // namespace luaLimits
