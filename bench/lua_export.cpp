// An exported method call through the binder against a hand-written lua_CFunction doing the same
// work (object check, argument conversion, call, result), both called from a script loop.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

struct BenchSprite {
    int value = 0;
    void setValue(int v) { value = v; }
    float scaled(int v, float factor) const { return static_cast<float>(v + value) * factor; }
};

}  // namespace

ZEV_LUA_CLASS(BenchSprite, "BenchSprite");
// The one sprite the scripts reach is a global that lives for the whole run.
ZEV_LUA_LASTING_CLASS(BenchSprite);

namespace {

constexpr int kCallsPerRun = 1000;

BenchSprite gSprite;

BenchSprite* checkSprite(lua_State* L) {
    auto* container = static_cast<LuaPtrContainer*>(luaL_checkudata(L, 1, "luaL_BenchSprite"));
    return static_cast<BenchSprite*>(container->mObject);
}

int handSetValue(lua_State* L) {
    BenchSprite* sprite = checkSprite(L);
    sprite->setValue(static_cast<int>(luaL_checknumber(L, 2)));
    return 0;
}

int handScaled(lua_State* L) {
    BenchSprite* sprite = checkSprite(L);
    const float result = sprite->scaled(static_cast<int>(luaL_checknumber(L, 2)),
                                        static_cast<float>(luaL_checknumber(L, 3)));
    lua_pushnumber(L, result);
    return 1;
}

BenchSprite* getSprite() { return &gSprite; }

lua_State* benchState() {
    static lua_State* L = [] {
        luaExportFunctions({{"getSprite", luaFunction<&getSprite>}});
        luaExportClass<BenchSprite>({
            {"setValue", luaMethod<&BenchSprite::setValue>},
            {"scaled", luaMethod<&BenchSprite::scaled>},
            {"handSetValue", handSetValue},
            {"handScaled", handScaled},
        });
        luaZev::create(nullptr);
        lua_State* state = luaZev::getLuaState();
        luaL_dostring(state, R"(
            local s = getSprite()
            function runSetValue(n) for i = 1, n do s:setValue(i) end end
            function runHandSetValue(n) for i = 1, n do s:handSetValue(i) end end
            function runScaled(n) local x = 0 for i = 1, n do x = x + s:scaled(i, 0.5) end return x end
            function runHandScaled(n) local x = 0 for i = 1, n do x = x + s:handScaled(i, 0.5) end return x end
            function runEmpty(n) for i = 1, n do end end
        )");
        return state;
    }();
    return L;
}

void runScript(lua_State* L, const char* function) {
    lua_getglobal(L, function);
    lua_pushinteger(L, kCallsPerRun);
    lua_call(L, 1, 0);
}

// Seconds per call, shown with an SI prefix ("56.7n" is 56.7 ns).
void setPerCall(benchmark::State& state) {
    state.counters["per_call"] = benchmark::Counter(
        kCallsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void runLoop(benchmark::State& state, const char* function) {
    lua_State* L = benchState();
    for (auto _ : state) runScript(L, function);
    setPerCall(state);
}

// Times the exported loop, runs the hand-written one beside it in every iteration and shows the
// ratio of the two (vs_hand=1.05: the binder takes 5% longer), which load on the machine affects alike.
void runCompared(benchmark::State& state, const char* exported, const char* handWritten) {
    using Clock = std::chrono::steady_clock;
    lua_State* L = benchState();
    Clock::duration exportedTime{};
    Clock::duration handTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        runScript(L, exported);
        const auto middle = Clock::now();
        runScript(L, handWritten);
        const auto end = Clock::now();
        exportedTime += middle - start;
        handTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    setPerCall(state);
    state.counters["vs_hand"] = std::chrono::duration<double>(exportedTime).count() /
                                std::chrono::duration<double>(handTime).count();
}

void BM_ExportedSetValue(benchmark::State& state) { runCompared(state, "runSetValue", "runHandSetValue"); }
void BM_ExportedScaled(benchmark::State& state) { runCompared(state, "runScaled", "runHandScaled"); }
void BM_EmptyLoop(benchmark::State& state) { runLoop(state, "runEmpty"); }

BENCHMARK(BM_ExportedSetValue)->UseManualTime();
BENCHMARK(BM_ExportedScaled)->UseManualTime();
BENCHMARK(BM_EmptyLoop);

}  // namespace
