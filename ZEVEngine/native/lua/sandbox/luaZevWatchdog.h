#pragma once

#include <cstdint>

struct lua_State;

// Stops a script that runs past its call's deadline without a hook standing while it runs well. A thread watches the
// deadline of the running call on the steady clock; once it has passed, it signals the thread that runs the state,
// whose signal handler sets the state's count hook (the one library call allowed from a signal handler) on the
// state and on every coroutine the call is resuming. The hook then finds the deadline passed and stops the call.
// One state is watched at a time.
namespace luaWatchdog {

using Hook = void (*)(lua_State* L, struct lua_Debug* ar);

// Watches L, run by the calling thread, with hook; false when another state is watched already.
bool watch(lua_State* L, Hook hook);
// Stops watching L (nothing when L is not the watched state).
void unwatch(lua_State* L);
// The running call's deadline on the steady clock (nanoseconds since its epoch), or none.
void arm(int64_t deadlineNanos);
void disarm();
// The coroutine the call resumes (below the running one, if any) and its end; nested resumes stack.
void enterThread(lua_State* co);
void leaveThread();
// Sets the count hook on the watched state and the coroutines it resumes, as the signal handler does (the allocator,
// which cannot raise an error, after it has found the deadline passed).
void hookRunningThreads();

}  // namespace luaWatchdog
