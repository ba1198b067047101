// Creating the script state with the game's whole interface registered (as a page switch does inside its fade)
// next to a bare state with the standard libraries, both made and closed in every iteration: "vs_bare_state" is
// the game state's time divided by the bare one's; "game_ms" and "bare_ms" are the times of one state each.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>

#include "ZEVEngine/native/lua/luaZev.h"
#include "sources/root/client_export.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_GameStateVsBareState(benchmark::State& state) {
    client_export::registerAll();
    Clock::duration gameTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        luaZev::create(nullptr);
        benchmark::DoNotOptimize(luaZev::getLuaState());
        luaZev::destroy();
        const auto middle = Clock::now();
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        benchmark::DoNotOptimize(L);
        lua_close(L);
        const auto end = Clock::now();
        gameTime += middle - start;
        bareTime += end - middle;
        state.SetIterationTime(seconds(middle - start));
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["game_ms"] = seconds(gameTime) * 1000.0 / iterations;
    state.counters["bare_ms"] = seconds(bareTime) * 1000.0 / iterations;
    state.counters["vs_bare_state"] = seconds(gameTime) / seconds(bareTime);
}

BENCHMARK(BM_GameStateVsBareState)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
