// What the sandbox costs well-behaved scripts: each workload runs in the client's script state (its allowlist, its
// limits, called as the engine calls, one frame each) and in a stock Lua 5.1 state, alternately in one run.
// "vs_stock" is the client's best time of one call divided by the stock state's; "client_ms" and "stock_ms" are
// those best times. Times are the thread's CPU time: on a shared machine, the time the thread waits for a core is
// not the scripts'.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"
#include "bench/support/thread_cpu_clock.h"

namespace {

// Timed on the thread's CPU time: wall time on a loaded machine measures the machine.
using Clock = bench_support::ThreadCpuClock;

struct Workload {
    const char* name;
    const char* code;  // defines the global function work (and its data)
};

constexpr Workload kWorkloads[] = {
    {"arithmetic", "function work() local x = 0 for i = 1, 200000 do x = x + i * 2 - i / 3 end return x end"},
    {"calls", "local function f(a, b) return a + b end "
              "function work() local x = 0 for i = 1, 100000 do x = f(x, i) end return x end"},
    {"tables", "function work() local last for i = 1, 20000 do last = {i, i + 1, x = i, y = 2} end return last end"},
    {"concat", "function work() local last for i = 1, 20000 do last = 'item ' .. i .. ' of ' .. 'list' end "
               "return last end"},
    {"format", "function work() local last for i = 1, 10000 do last = string.format('%d: %s %5.2f', i, 'x', i / 3) "
               "end return last end"},
    {"find_match_gsub",
     "local s = 'key = value, other = thing' "
     "function work() for i = 1, 4000 do s:find('=') s:match('(%w+)%s*=%s*(%w+)') s:gsub('%s', '') end end"},
    {"gmatch", "local s = 'the quick brown fox jumps over the lazy dog' "
               "function work() local n = 0 for i = 1, 2000 do for w in s:gmatch('%a+') do n = n + 1 end end "
               "return n end"},
    {"insert_remove", "function work() local t = {} for i = 1, 20000 do table.insert(t, i) end "
                      "for i = 1, 200 do table.insert(t, 1, i) table.remove(t, 1) end "
                      "for i = 1, 20000 do table.remove(t) end end"},
    {"sort", "local base = {} for i = 1, 5000 do base[i] = (i * 7919) % 5003 end "
             "function work() local t = {} for i = 1, #base do t[i] = base[i] end table.sort(t) "
             "table.sort(t, function(a, b) return a > b end) end"},
    {"upper_sub_byte", "local s = 'Hello World, said the script' "
                       "function work() for i = 1, 20000 do local u = s:upper() local p = s:sub(2, 9) "
                       "local b = s:byte(3) end end"},
    {"pairs", "local t = {} for i = 1, 2000 do t['k' .. i] = i end "
              "function work() local n = 0 for j = 1, 20 do for k, v in pairs(t) do n = n + v end end return n end"},
    {"unpack_select", "local t = {1, 2, 3, 4, 5, 6, 7, 8} "
                      "function work() local n = 0 for i = 1, 20000 do n = n + select('#', unpack(t)) "
                      "+ select(3, unpack(t)) end return n end"},
};

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool define(lua_State* L, const char* code) {
    if (luaL_dostring(L, code) == 0) return true;
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    return false;
}

Clock::duration clientCall(lua_State* L) {
    luaLimits::startFrame();
    const auto start = Clock::now();
    lua_getglobal(L, "work");
    callLuaProtected(L, 0, 0);
    return Clock::now() - start;
}

Clock::duration stockCall(lua_State* L) {
    const auto start = Clock::now();
    lua_getglobal(L, "work");
    lua_pcall(L, 0, 0, 0);
    return Clock::now() - start;
}

void BM_ScriptSandboxVsStock(benchmark::State& state) {
    const Workload& workload = kWorkloads[state.range(0)];
    state.SetLabel(workload.name);
    luaZev::create(nullptr);
    lua_State* client = luaZev::getLuaState();
    lua_State* stock = luaL_newstate();
    luaL_openlibs(stock);
    if (!define(client, workload.code) || !define(stock, workload.code)) {
        state.SkipWithError("the workload does not load");
        lua_close(stock);
        luaZev::destroy();
        return;
    }
    auto bestClient = Clock::duration::max();
    auto bestStock = Clock::duration::max();
    for (auto _ : state) {
        const auto clientTime = clientCall(client);
        const auto stockTime = stockCall(stock);
        bestClient = std::min(bestClient, clientTime);
        bestStock = std::min(bestStock, stockTime);
        state.SetIterationTime(secondsOf(clientTime));
    }
    state.counters["client_ms"] = secondsOf(bestClient) * 1000.0;
    state.counters["stock_ms"] = secondsOf(bestStock) * 1000.0;
    state.counters["vs_stock"] = secondsOf(bestClient) / secondsOf(bestStock);
    lua_close(stock);
    luaZev::destroy();
}

BENCHMARK(BM_ScriptSandboxVsStock)
    ->DenseRange(0, static_cast<int>(std::size(kWorkloads)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace
