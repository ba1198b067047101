#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/lua/sandbox/luaZevWatchdog.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Instructions between two calls of the count hook while it stands (an instruction limit, or a clock of the tests).
// An instruction can copy or compare a whole text (a concatenation whose result exists already allocates nothing), so
// the interval is short enough that the deadline is checked within a fraction of a second even over texts of tens of
// megabytes.
constexpr int kHookInterval = 100;
constexpr size_t kMaxScriptNameLength = 200;
// Bytes a running call allocates per unit of work charged: copying operators (the concatenation of a long text) run
// as one instruction, so what they make is charged as well, in batches of some kilobytes.
constexpr size_t kAllocatedBytesPerUnit = 16;
constexpr size_t kAllocatedBytesPerCharge = 4096;
// Units of work charged between two reads of the clock: some microseconds of work.
constexpr int64_t kUnitsPerClockRead = 16384;
// A time limit or budget longer than this (a year) is this.
constexpr int64_t kLongestMillis = 365LL * 24 * 3600 * 1000;
constexpr int64_t kNanosPerMilli = 1000000;
// Outermost calls of one function stopped in a row after which the program calls it no more.
constexpr int kStopsInARow = 3;

// Registry keys: the table of functions (and lookups) whose last outermost calls were stopped (weak keys, the number
// of stops in a row as values), and the function or lookup of the running outermost call.
const char kStopCountsKey = 0;
const char kOutermostKey = 0;

luaLimits::Clock gClock = nullptr;

// ThreadSanitizer takes a signal only where instrumented code runs, which the library's interpreter is not: under it
// the hook stands as well, and the watchdog's signal is taken at the hook's next check.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSignalsWaitForInstrumentedCode = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kSignalsWaitForInstrumentedCode = true;
#else
constexpr bool kSignalsWaitForInstrumentedCode = false;
#endif
#else
constexpr bool kSignalsWaitForInstrumentedCode = false;
#endif

// The budget of the frame's script calls, shared by every state.
struct Frame {
    int64_t budget = 0;        // nanoseconds the frame's calls may spend, counted from the frame's start
    int64_t budgetMillis = 0;  // what the budget was set to (the frame's, or the load's)
    int64_t spent = 0;
    bool loading = false;
    bool running = false;           // between startFrame and endFrame
    std::set<std::string> refused;  // names whose calls were refused in this frame (logged once each)
    std::set<std::string> loaded;   // the loads that had the load's budget, once each in the program's run
};

Frame& frame() {
    static Frame current;
    return current;
}

int64_t millisSetting(settings::SettingId id) { return std::min(settings::getCount(id), kLongestMillis); }

// The load's budget for the rest of the frame, counted from what the frame spent so far.
void grantLoad() {
    Frame& current = frame();
    current.budgetMillis = millisSetting(settings::siScriptLoadBudget);
    current.budget = current.spent + current.budgetMillis * kNanosPerMilli;
    current.loading = true;
    current.refused.clear();
}

struct Limits {
    // What the allocator reads at every block, together.
    size_t bytesInUse = 0;
    size_t memoryLimit = 0;
    size_t blockLimit = 0;
    int callDepth = 0;
    size_t allocatedUncharged = 0;  // allocated by the current outermost call since its last charge
    lua_State* state = nullptr;
    int64_t instructionLimit = 0;  // 0: instructions are not counted
    int64_t timeLimit = 0;         // nanoseconds one outermost call may run
    int64_t timeLimitMillis = 0;
    bool watched = false;   // the watchdog sets the hook once a deadline passes
    bool standing = false;  // the count hook stands while calls run
    int64_t instructions = 0;  // run (counted in hook intervals) and charged by the current outermost call
    int64_t unitsUnread = 0;   // charged since the clock was last read
    luaLimits::CallTimes call;  // the current or last outermost call
    bool frameDeadline = false;  // the call's deadline is the end of the frame's budget
    bool memoryRefused = false;  // memory has been refused once (logged once per state)
    std::string blockRefusal;    // why the allocator last refused a block past the block limit, until it refuses
                                 // one for the memory limit or the next outermost call begins
    std::string stopMessage;     // set once the current outermost call is past its deadline or instruction limit
    std::string outermostName;   // the name the program called the running outermost function by
    Limits* outerRunning = nullptr;  // the thread's running call before this one began (another state's)
};

// The limits of the outermost call running on this thread.
thread_local Limits* tRunning = nullptr;

Limits* limitsOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<Limits*>(ud);
}

void countHook(lua_State* L, lua_Debug* ar);
std::string blockRefusal(lua_State* L, size_t size, size_t limit);

// The hook of a thread between checks: at its interval where it stands, else none.
void settleHook(lua_State* L, const Limits* limits) {
    if (limits->standing)
        lua_sethook(L, countHook, LUA_MASKCOUNT, kHookInterval);
    else
        lua_sethook(L, nullptr, 0, 0);
}

// Counts work toward the outermost call's instruction limit and, every so many units, reads the clock; true when
// the call is past either.
bool pastLimits(Limits* limits, int64_t units) {
    limits->instructions += units;
    if (limits->instructionLimit > 0 && limits->instructions > limits->instructionLimit) return true;
    limits->unitsUnread += units;
    if (limits->unitsUnread < kUnitsPerClockRead) return false;
    limits->unitsUnread = 0;
    return luaLimits::now() >= limits->call.deadline;
}

// Why a grow is refused, while a script runs: the block past the block limit, or the heap past the memory limit
// (logged once per state). Out of the allocator's way, as is the charge.
[[gnu::cold, gnu::noinline]] void refuseGrowth(Limits* limits, size_t oldSize, size_t newSize) {
    if (newSize > limits->blockLimit) {
        limits->blockRefusal = blockRefusal(limits->state, newSize, limits->blockLimit);
        return;
    }
    limits->blockRefusal.clear();
    if (limits->memoryRefused) return;
    limits->memoryRefused = true;
    ZEV_LOG_ERROR("Script memory limit reached: %zu bytes held, %zu more refused (limit %zu)\n", limits->bytesInUse,
                  newSize - oldSize, limits->memoryLimit);
}

// Charges what a running call allocated since the last charge. The allocator cannot raise the error: past the
// limits the hook stops the call at its next instruction (a standing hook checks within its interval).
[[gnu::noinline]] void chargeAllocated(Limits* limits) {
    const auto units = static_cast<int64_t>(limits->allocatedUncharged / kAllocatedBytesPerUnit);
    limits->allocatedUncharged %= kAllocatedBytesPerUnit;
    if (pastLimits(limits, units) && limits->watched) luaWatchdog::hookRunningThreads();
}

// A new block is taken from malloc, the rest resized by realloc (which takes a null block for malloc's work only after
// its own checks).
inline void* reallocate(void* block, size_t newSize) {
    return block ? std::realloc(block, newSize) : std::malloc(newSize);
}

[[gnu::cold, gnu::noinline]] void* refuseGrowthInCall(Limits* limits, size_t oldSize, size_t newSize) {
    refuseGrowth(limits, oldSize, newSize);
    return nullptr;
}

// A block grown while a script runs: past the block limit, or taking the heap past the memory limit, it is refused;
// what a call allocates is charged in batches.
inline void* growInCall(Limits* limits, void* block, size_t oldSize, size_t newSize) {
    const size_t grown = newSize - oldSize;
    if (newSize > limits->blockLimit || limits->bytesInUse + grown > limits->memoryLimit)
        return refuseGrowthInCall(limits, oldSize, newSize);
    void* resized = reallocate(block, newSize);
    if (!resized) return nullptr;
    limits->bytesInUse += grown;
    limits->allocatedUncharged += grown;
    if (limits->allocatedUncharged >= kAllocatedBytesPerCharge) chargeAllocated(limits);
    return resized;
}

// The state's allocator, the library's most frequent call: the program's own pushes between calls, and shrinking,
// always succeed; a free takes no more than the count of bytes in use.
void* cappedAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
    auto* limits = static_cast<Limits*>(ud);
    if (newSize == 0) {
        limits->bytesInUse -= oldSize;
        std::free(block);
        return nullptr;
    }
    if (newSize > oldSize && limits->callDepth > 0) return growInCall(limits, block, oldSize, newSize);
    void* resized = reallocate(block, newSize);
    if (resized) limits->bytesInUse = limits->bytesInUse - oldSize + newSize;
    return resized;
}

// The script's name: the chunk name it was loaded with, or the library's short form of a chunk given as text.
std::string scriptName(const lua_Debug& ar) {
    const char* source = ar.source;
    if (*source == '@' || *source == '=') ++source;
    if (std::strlen(source) > kMaxScriptNameLength || std::strchr(source, '\n')) return ar.short_src;
    return source;
}

// Finds the innermost script function (below native functions such as the string matcher); false when the stack
// holds none.
bool innermostScriptLevel(lua_State* L, lua_Debug& ar) {
    int level = 0;
    while (lua_getstack(L, level, &ar) && lua_getinfo(L, "S", &ar) && std::strcmp(ar.what, "C") == 0) ++level;
    if (lua_getstack(L, level, &ar)) return true;
    return lua_getstack(L, 0, &ar) != 0;
}

// "script '<name>'" and the function of level ar: by its call, by the global (or global table's field) that holds
// it when mayPush (the lookup pushes, which the allocator cannot), or by where it is defined.
std::string describeFunction(lua_State* L, lua_Debug& ar, bool mayPush, const char* joint) {
    lua_getinfo(L, mayPush ? "Snf" : "Sn", &ar);
    const std::string script = scriptName(ar);
    char text[512];
    if (ar.name) {
        std::snprintf(text, sizeof(text), "function '%s'", ar.name);
    } else if (mayPush && luaZevDetail::pushGlobalFuncName(L, lua_gettop(L))) {
        std::snprintf(text, sizeof(text), "%s", lua_tostring(L, -1));
        lua_pop(L, 1);
    } else {
        std::snprintf(text, sizeof(text), "function <%s:%d>", script.c_str(), ar.linedefined);
    }
    if (mayPush) lua_pop(L, 1);
    return "script '" + script + "' " + joint + " " + text;
}

std::string stopMessage(lua_State* L, const char* reason) {
    lua_Debug ar;
    if (!innermostScriptLevel(L, ar)) return std::string("script stopped: ") + reason;
    return describeFunction(L, ar, true, "stopped in") + ": " + reason;
}

// Called by the allocator, which must not push: names the script function that asked for the block.
std::string blockRefusal(lua_State* L, size_t size, size_t limit) {
    char text[160];
    std::snprintf(text, sizeof(text), "asked for a text or table of %zu bytes, past the limit of %zu bytes for one",
                  size, limit);
    lua_Debug ar;
    if (!L || !innermostScriptLevel(L, ar)) return std::string("not enough memory: a script ") + text;
    return "not enough memory: " + describeFunction(L, ar, false, "in") + " " + text;
}

// The error goes to the caller's log like any script error. Past the limit the hook runs at every instruction and
// raises the same error each time, so a script that catches the error cannot go on either.
int stop(lua_State* L, Limits* limits, const char* reason) {
    if (limits->stopMessage.empty()) limits->stopMessage = stopMessage(L, reason);
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    lua_pushstring(L, limits->stopMessage.c_str());
    return lua_error(L);
}

int stopAtInstructionLimit(lua_State* L, Limits* limits) {
    char reason[80];
    std::snprintf(reason, sizeof(reason), "ran past its limit of %lld instructions",
                  static_cast<long long>(limits->instructionLimit));
    return stop(L, limits, reason);
}

int stopAtDeadline(lua_State* L, Limits* limits) {
    char reason[120];
    if (!limits->frameDeadline)
        std::snprintf(reason, sizeof(reason), "ran past its time limit of %lld ms",
                      static_cast<long long>(limits->timeLimitMillis));
    else if (frame().loading)
        std::snprintf(reason, sizeof(reason), "ran past the load's budget of %lld ms for scripts",
                      static_cast<long long>(frame().budgetMillis));
    else
        std::snprintf(reason, sizeof(reason), "ran past the frame's budget of %lld ms for scripts",
                      static_cast<long long>(frame().budgetMillis));
    return stop(L, limits, reason);
}

// Stops the call past its limits or its deadline; otherwise the hook goes back to standing or away (one set by the
// watchdog for an earlier call, or after a stop, inherited by a coroutine).
void countHook(lua_State* L, lua_Debug*) {
    Limits* limits = limitsOf(L);
    if (limits->callDepth > 0) {
        if (limits->instructionLimit > 0) {
            limits->instructions += lua_gethookcount(L);
            if (limits->instructions > limits->instructionLimit) stopAtInstructionLimit(L, limits);
        }
        if (luaLimits::now() >= limits->call.deadline) stopAtDeadline(L, limits);
    }
    settleHook(L, limits);
}

void pushRegistryValue(lua_State* L, const char* key) {
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Sets the registry value under key to the value on the top, which is popped.
void setRegistryValue(lua_State* L, const char* key) {
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int stopsInARow(lua_State* L, int fnIndex) {
    pushRegistryValue(L, &kStopCountsKey);
    lua_pushvalue(L, fnIndex);
    lua_rawget(L, -2);
    const int stops = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    return stops;
}

void makeStopCounts(lua_State* L) {
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    setRegistryValue(L, &kStopCountsKey);
}

// Counts a stop of the outermost call's function, or clears its count when the call was not stopped; the count
// reaching kStopsInARow is logged.
void judgeOutermostCall(lua_State* L, Limits* limits) {
    pushRegistryValue(L, &kOutermostKey);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int fn = lua_gettop(L);
    const int stops = limits->stopMessage.empty() ? 0 : stopsInARow(L, fn) + 1;
    pushRegistryValue(L, &kStopCountsKey);
    lua_pushvalue(L, fn);
    if (stops > 0)
        lua_pushinteger(L, stops);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 2);
    lua_pushnil(L);
    setRegistryValue(L, &kOutermostKey);
    if (stops == kStopsInARow)
        ZEV_LOG_ERROR("Script function '%s' was stopped %d times in a row at its instruction or time limit; "
                      "it is no longer called\n",
                      limits->outermostName.c_str(), kStopsInARow);
}

int panic(lua_State* L) {
    ZEV_LOG_ERROR("PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
    return 0;
}

}  // namespace

namespace luaLimits {

lua_State* newState() {
    auto* limits = new Limits;
    limits->memoryLimit = static_cast<size_t>(settings::getCount(settings::siScriptMemoryLimit));
    limits->blockLimit = static_cast<size_t>(settings::getCount(settings::siScriptBlockLimit));
    limits->instructionLimit = settings::getCount(settings::siScriptInstructionLimit);
    limits->timeLimitMillis = millisSetting(settings::siScriptTimeLimit);
    limits->timeLimit = limits->timeLimitMillis * kNanosPerMilli;
    lua_State* L = lua_newstate(cappedAlloc, limits);
    if (!L) {
        delete limits;
        return nullptr;
    }
    limits->state = L;
    lua_atpanic(L, panic);
    makeStopCounts(L);
    limits->watched = limits->instructionLimit == 0 && !gClock && luaWatchdog::watch(L, countHook);
    limits->standing = !limits->watched || kSignalsWaitForInstrumentedCode;
    settleHook(L, limits);
    if (!frame().running) grantLoad();
    return L;
}

void closeState(lua_State* L) {
    Limits* limits = limitsOf(L);
    if (limits->watched) luaWatchdog::unwatch(L);
    lua_close(L);
    luaScriptMemory::stateClosed(L);
    delete limits;
}

bool isInCall(lua_State* L) { return limitsOf(L)->callDepth > 0; }

void chargeBatch(lua_State* L, int64_t units) {
    Limits* limits = limitsOf(L);
    if (limits->callDepth == 0 || !pastLimits(limits, units)) return;
    if (limits->instructionLimit > 0 && limits->instructions > limits->instructionLimit)
        stopAtInstructionLimit(L, limits);
    stopAtDeadline(L, limits);
}

bool chargeRunningCall(int64_t units) {
    Limits* limits = tRunning;
    if (!limits) return true;
    if (!limits->stopMessage.empty()) return false;
    if (!pastLimits(limits, units)) return true;
    if (limits->watched) luaWatchdog::hookRunningThreads();
    return false;
}

bool fitsNative(lua_State* L, size_t bytes) {
    const Limits* limits = limitsOf(L);
    return limits->bytesInUse <= limits->memoryLimit && bytes <= limits->memoryLimit - limits->bytesInUse;
}

bool chargeNative(lua_State* L, size_t bytes) {
    if (!fitsNative(L, bytes)) return false;
    limitsOf(L)->bytesInUse += bytes;
    return true;
}

void refundNative(lua_State* L, size_t bytes) { limitsOf(L)->bytesInUse -= bytes; }

bool enterScriptCall(lua_State* L) {
    Limits* limits = limitsOf(L);
    if (limits->callDepth > 0) {
        ++limits->callDepth;
        return true;
    }
    Frame& current = frame();
    const int64_t left = current.budget - current.spent;
    if (left <= 0) return false;
    ++limits->callDepth;
    limits->instructions = 0;
    limits->unitsUnread = 0;
    limits->allocatedUncharged = 0;
    limits->blockRefusal.clear();
    limits->stopMessage.clear();
    limits->frameDeadline = left < limits->timeLimit;
    const int64_t start = now();
    limits->call = {start, start + std::min(left, limits->timeLimit), 0};
    limits->outerRunning = tRunning;
    tRunning = limits;
    if (limits->watched) luaWatchdog::arm(limits->call.deadline);
    return true;
}

void leaveScriptCall(lua_State* L) {
    Limits* limits = limitsOf(L);
    if (--limits->callDepth > 0) return;
    tRunning = limits->outerRunning;
    if (limits->watched) luaWatchdog::disarm();
    limits->call.end = now();
    frame().spent += limits->call.end - limits->call.start;
    judgeOutermostCall(L, limits);
    settleHook(L, limits);
}

void logRefusedCall(const char* name) {
    Frame& current = frame();
    if (!current.refused.insert(name).second) return;
    ZEV_LOG_ERROR("Script call '%s' refused: the %s's budget of %lld ms for scripts is spent\n", name,
                  current.loading ? "load" : "frame", static_cast<long long>(current.budgetMillis));
}

void startFrame() {
    Frame& current = frame();
    current.budgetMillis = millisSetting(settings::siScriptFrameBudget);
    current.budget = current.budgetMillis * kNanosPerMilli;
    current.spent = 0;
    current.loading = false;
    current.running = true;
    current.refused.clear();
}

void endFrame() { frame().running = false; }

void startLoad(const char* load) {
    Frame& current = frame();
    if (current.loading || !load || !current.loaded.insert(load).second) return;
    grantLoad();
}

void setClock(Clock clock) { gClock = clock; }

int64_t now() {
    if (gClock) return gClock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

CallTimes lastCall(lua_State* L) { return limitsOf(L)->call; }

void explainMemoryError(lua_State* L) {
    Limits* limits = limitsOf(L);
    if (limits->blockRefusal.empty()) return;
    lua_pop(L, 1);
    lua_pushstring(L, limits->blockRefusal.c_str());
}

bool admitCall(lua_State* L, int fnIndex, const char* table, const char* name) {
    if (lua_isnil(L, fnIndex)) return true;
    if (stopsInARow(L, fnIndex) >= kStopsInARow) return false;
    Limits* limits = limitsOf(L);
    if (limits->callDepth != 1) return true;
    // The lookup that found the function ended in time.
    pushRegistryValue(L, &kOutermostKey);
    if (!lua_isnil(L, -1)) {
        pushRegistryValue(L, &kStopCountsKey);
        lua_insert(L, -2);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    lua_pushvalue(L, fnIndex);
    setRegistryValue(L, &kOutermostKey);
    limits->outermostName.clear();
    if (table && *table) limits->outermostName.append(table).append(".");
    limits->outermostName.append(name ? name : "");
    return true;
}

void enterCoroutine(lua_State* L, lua_State* co) {
    if (limitsOf(L)->watched) luaWatchdog::enterThread(co);
}

void leaveCoroutine(lua_State* L) {
    if (limitsOf(L)->watched) luaWatchdog::leaveThread();
}

void stopIfStopped(lua_State* L) {
    if (isStopped(L)) stop(L, limitsOf(L), nullptr);
}

bool isStopped(lua_State* L) {
    const Limits* limits = limitsOf(L);
    return limits->callDepth > 0 && !limits->stopMessage.empty();
}

}  // namespace luaLimits
