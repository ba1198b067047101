// One battle step: every map object of queue 11 steps once at 1/30 s. The battle is the largest the scripts may
// make (their share of the objects' queue, 768 objects): 696 attacking units walking long paths across the map and
// 8 heroes, each hero with its three abilities, and 64 towers of all six kinds firing at them with bullets in
// flight. The map objects' script tables
// do little work: every method they are asked for counts the call and answers from a small table.
// Counters: "ms_per_step" the mean step (wall clock), "cpu_ms_per_step" the same in the thread's processor time
// (steadier on a loaded machine), "script_calls" the script calls per step, "vs_full_scan" the processor time of
// the steps over that of the same battle fought again with every radius search walking the whole unit list.
// Goal: at most 1 ms per step.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "bench/support/star_base_modules.h"
#include "bench/support/thread_cpu_clock.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameplay/UnitPath.h"
#include "sources/gameplay/game/gameExport.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"
#include "sources/gameplay/towers_logic/TowerLogicBase.h"
#include "sources/gameplay/update_logic/HeroUpdateLogic.h"
#include "sources/gameplay/update_logic/unit_grid.h"

namespace {

constexpr int32_t kUnits = 696;
constexpr int32_t kHeroes = 8;
constexpr int32_t kTowers = 64;
constexpr float kStep = 1.0f / 30.0f;

constexpr const char* kBattleScript = R"lua(
function Vec2(x, y) return { x = x, y = y } end
calls = 0
local answers = { getUnitCType = 0, getPriorityBuildingGroup = 0, getVisualLevel = 1 }
-- The methods take no "..." parameter: Lua 5.1 would build an "arg" table for each call of such a function.
local methods = setmetatable({}, { __index = function(t, name)
  local f = function(self)
    calls = calls + 1
    return answers[name]
  end
  rawset(t, name, f)
  return f
end })
function LuaCreateGameObject(kind, object)
  local t = setmetatable({ object = object }, { __index = methods })
  function t:setPosition(p) self.object:getGamePosition():setPosition(p) end
  function t:setPosFromCenter(p) self.object:getGamePosition():setPosFromCenter(p) end
  function t:setSize(n) self.object:getGamePosition():setSize(n) end
  function t:destroy() end
  return t
end
function onAnalyticsReceiveDamage(damage, towerType) calls = calls + 1 end

local function spawn(kind, x, y)
  local o = createGameObject(kind)
  o:getGamePosition():setPosFromCenter(Vec2(x, y))
  return o
end
local function walker(kind, x, y, endX, endY)
  local o = spawn(kind, x, y)
  local path = createPath(Vec2(x, y), 1.0, 1, 0, o)
  path:gotoPos(Vec2(endX, endY))
  return o, path
end

function setupBattle(units, heroes, towers)
  for i = 0, units - 1 do
    local row = 2 + (i % 80)
    local o, path = walker("unit", 2 + math.floor(i / 80) % 4, row, 81, 83 - row)
    local logic = o:createUnitUpdateLogic(path)
    logic:setIsEnemy(true)
    logic:setUID(i)
    logic:setTargetType(i % 2)
  end
  for i = 0, heroes - 1 do
    local o, path = walker("hero", 6, 10 + i * 8, 80, 70 - i * 8)
    local hero = o:createHeroUpdateLogic(path)
    hero:setHeroType(i % 3)
    hero:getUnitUpdateLogic():setIsEnemy(true)
    hero:getUnitUpdateLogic():setUID(-1001 - i)
    for ability = 0, 2 do hero:addAbility(ability, 1) end
  end
  local kinds = { "createGatlingUpdateLogic", "createPlasmaUpdateLogic", "createTeslaUpdateLogic",
                  "createRocketLauncherUpdateLogic", "createMultiRocketUpdateLogic", "createAntiAirUpdateLogic" }
  for i = 0, towers - 1 do
    local o = spawn("tower", 20 + (i % 8) * 6, 20 + math.floor(i / 8) * 6)
    local kind = kinds[i % 6 + 1]
    local tower = o[kind](o)
    tower:setAttackRange(8)
    tower:setDPS(10)
    tower:setAttackCycleTime(0.5)
    tower:setTargetType(2)
    if kind == "createPlasmaUpdateLogic" then tower:setAppeared() tower:setBulletSpeed(4) end
    if kind == "createTeslaUpdateLogic" then tower:setLightningsDelays(0.3, 0.2) tower:setAdditionalAttackRange(1.5) end
    if kind == "createRocketLauncherUpdateLogic" or kind == "createAntiAirUpdateLogic" then tower:setBulletSpeed(3) end
    if kind == "createAntiAirUpdateLogic" then tower:setSplashRange(1) end
    if kind == "createMultiRocketUpdateLogic" then
      tower:setTimeToTarget(1.5) tower:setSplashRange(1.5)
      tower:setPrepareForAttackState(1) tower:setPrepareForAttackState(2)
    end
  end
end
)lua";

bool runLua(lua_State* L, const char* code) {
    if (luaL_dostring(L, code) == 0) return true;
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    return false;
}

double luaNumber(lua_State* L, const char* global) {
    lua_getglobal(L, global);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// The battle in queue 11, brought into the fight; false when its script failed.
bool startBattle(lua_State* L) {
    // Room for the whole battle in queue 11.
    vary::createQueue(game_queues::kObjectsQueue, {2048, 0.01f, 0.25f, "GAME_LUA_OBJECTS_VARY_QUEUE"});
    pathFinder::init(map::kMapCells, map::kMapCells);
    char setup[128];
    std::snprintf(setup, sizeof setup, "setupBattle(%d, %d, %d)", kUnits, kHeroes, kTowers);
    if (!runLua(L, kBattleScript) || !runLua(L, setup)) return false;
    // A few steps bring the towers into the fight before the timing starts.
    for (int i = 0; i < 60; ++i) vary::update(kStep);
    return true;
}

void endBattle() {
    vary::destroyQueue(game_queues::kObjectsQueue);
    UnitPath::destroyAll();
    graveyard::sweep();
    pathFinder::shutdown();
}

void BM_BattleStep(benchmark::State& state) {
    bench_support::StarBaseModules modules("battle_step");
    settings::set(settings::siPathFinderBudgetMicros, "0");
    game_export::registerAll();
    luaZev::create(nullptr);
    lua_State* L = luaZev::getLuaState();
    if (!startBattle(L)) {
        state.SkipWithError("the battle script failed");
        return;
    }
    int32_t count = 0;
    vary::getQueueObjects(game_queues::kObjectsQueue, count);
    const double callsBefore = luaNumber(L, "calls");
    int64_t steps = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench_support::threadCpuSeconds();
        vary::update(kStep);
        cpuSeconds += bench_support::threadCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++steps;
    }
    int32_t bullets = 0;
    for (towers_logic::TowerLogicBase* tower : towers_logic::TowerLogicBase::towers()) bullets += tower->getNumBullets();
    state.counters["ms_per_step"] = seconds * 1000.0 / static_cast<double>(steps);
    state.counters["cpu_ms_per_step"] = cpuSeconds * 1000.0 / static_cast<double>(steps);
    state.counters["script_calls"] = (luaNumber(L, "calls") - callsBefore) / static_cast<double>(steps);
    state.counters["objects"] = count;
    state.counters["units"] = UnitUpdateLogic::getNumUnits();
    state.counters["towers"] = towers_logic::TowerLogicBase::getNumTowers();
    state.counters["bullets_in_flight"] = bullets;
    endBattle();
    // The same battle again over the whole unit list, after the benchmark's timing.
    unit_grid::testing::setFullScan(true);
    double fullScanCpuSeconds = 0.0;
    if (startBattle(L)) {
        const double cpuStart = bench_support::threadCpuSeconds();
        for (int64_t i = 0; i < steps; ++i) vary::update(kStep);
        fullScanCpuSeconds = bench_support::threadCpuSeconds() - cpuStart;
    }
    unit_grid::testing::setFullScan(false);
    endBattle();
    state.counters["vs_full_scan"] = fullScanCpuSeconds > 0.0 ? cpuSeconds / fullScanCpuSeconds : 0.0;
    luaZev::destroy();
}
BENCHMARK(BM_BattleStep)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
