// An exported method call through the binder against a hand-written lua_CFunction doing the same
// work (object check, argument conversion, call, result), both called from a script loop.
#include <benchmark/benchmark.h>

#include "ZEVEngine/native/lua/luaZevExport.h"

namespace {

struct BenchSprite {
    int value = 0;
    void setValue(int v) { value = v; }
    float scaled(int v, float factor) const { return static_cast<float>(v + value) * factor; }
};

}  // namespace

ZEV_LUA_CLASS(BenchSprite, "BenchSprite");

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

void runLoop(benchmark::State& state, const char* function) {
    lua_State* L = benchState();
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_pushinteger(L, kCallsPerRun);
        lua_call(L, 1, 0);
    }
    // Seconds per call, shown with an SI prefix ("56.7n" is 56.7 ns).
    state.counters["per_call"] = benchmark::Counter(
        kCallsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExportedSetValue(benchmark::State& state) { runLoop(state, "runSetValue"); }
void BM_HandWrittenSetValue(benchmark::State& state) { runLoop(state, "runHandSetValue"); }
void BM_ExportedScaled(benchmark::State& state) { runLoop(state, "runScaled"); }
void BM_HandWrittenScaled(benchmark::State& state) { runLoop(state, "runHandScaled"); }
void BM_EmptyLoop(benchmark::State& state) { runLoop(state, "runEmpty"); }

BENCHMARK(BM_ExportedSetValue);
BENCHMARK(BM_HandWrittenSetValue);
BENCHMARK(BM_ExportedScaled);
BENCHMARK(BM_HandWrittenScaled);
BENCHMARK(BM_EmptyLoop);

}  // namespace
