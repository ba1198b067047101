// Loading the largest star base the building limits allow from its serialised profile answer: parse,
// construction and teardown (with the graveyard's sweep after it, as a frame does), with the heap allocations of
// each counted by a counting allocator, next to protobuf-lite parsing the same bytes alone in the same run.
// "vs_parse" is the construction and teardown time divided by the parse time; "construct_ms" the construction and
// teardown time of one load. The server clock is set, as it always is once the client has logged in.
//
// Stepping a busy own base through a simulated day of one-second steps (128 processes, boosted mines, mini
// boosts and rented drones ending through the day): "step_us" the median step, "vs_floor" that divided by the
// median of a floor loop making one virtual update call per process in the same run, "allocs_per_step" the
// heap allocations of the day after construction per step. Goal: no allocation per step, a step under 0.1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/allocations.h"
#include "bench/support/server_clock.h"
#include "bench/support/star_base_modules.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace {

using Clock = std::chrono::steady_clock;
using game_logic::profile_data::ProfileData;

// The server time of the answers; a loaded base always has the server clock (the login answer set it).
constexpr uint32_t kServerTime = 1700000000;

// The engine modules the star base reads, over the sample data folder; made once for the program.
struct Rig {
    bench_support::StarBaseModules modules{"starbase"};

    Rig() {
        bench_support::allocations::countEverywhere(true);
        bytes = support::profile_builder::serialise(support::profile_builder::largestBase());
    }

    std::string bytes;
};

Rig& rig() {
    static Rig instance;
    return instance;
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string& bytes = rig().bytes;
    ProfileData answer;
    for (auto _ : state) {
        answer.Clear();
        benchmark::DoNotOptimize(answer.ParseFromString(bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);

void BM_LoadLargestBase(benchmark::State& state) {
    const std::string& bytes = rig().bytes;
    ProfileData answer;
    double parseSeconds = 0;
    double constructSeconds = 0;
    uint64_t parseAllocations = 0;
    uint64_t constructAllocations = 0;
    int32_t buildings = 0;
    const bench_support::ServerClock clock(kServerTime);
    for (auto _ : state) {
        const auto start = Clock::now();
        const uint64_t before = bench_support::allocations::total();
        answer.Clear();
        if (!answer.ParseFromString(bytes)) state.SkipWithError("the answer does not parse");
        const auto parsed = Clock::now();
        const uint64_t afterParse = bench_support::allocations::total();
        auto* base = new gameAPI::StarBase(&answer);
        buildings = base->getBuildingsCount(gameAPI::Building::btWall);
        delete base;
        // What the teardown ended is freed at the sweep, as after a frame.
        graveyard::sweep();
        const auto done = Clock::now();
        parseSeconds += std::chrono::duration<double>(parsed - start).count();
        constructSeconds += std::chrono::duration<double>(done - parsed).count();
        parseAllocations += afterParse - before;
        constructAllocations += bench_support::allocations::total() - afterParse;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["vs_parse"] = constructSeconds / parseSeconds;
    state.counters["construct_ms"] = constructSeconds * 1000.0 / n;
    state.counters["parse_allocs"] = static_cast<double>(parseAllocations) / n;
    state.counters["construct_allocs"] = static_cast<double>(constructAllocations) / n;
    state.counters["walls"] = buildings;
}
BENCHMARK(BM_LoadLargestBase)->Unit(benchmark::kMicrosecond);

double medianOf(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BM_BusyDay(benchmark::State& state) {
    rig();
    constexpr uint32_t kStart = kServerTime;
    constexpr int32_t kSteps = 86400;
    std::vector<double> stepSeconds(kSteps);
    std::vector<double> floorSeconds(kSteps);
    uint64_t allocations = 0;
    int32_t processesAtStart = 0;
    int32_t processesAtEnd = 0;
    for (auto _ : state) {
        const bench_support::ServerClock clock(kStart);
        ProfileData answer = support::profile_builder::busyOwnBase(kStart);
        auto* base = new gameAPI::StarBase(&answer);
        processesAtStart = base->getProcessesCount();
        const uint64_t before = bench_support::allocations::total();
        for (int32_t i = 0; i < kSteps; ++i) {
            GSProtocol::_updateServerClock(kStart + static_cast<uint32_t>(i) + 1, 0);
            const auto floorStart = Clock::now();
            for (int32_t p = 0; p < base->getProcessesCount(); ++p) base->getProcess(p)->update(0.0f);
            const auto stepStart = Clock::now();
            base->step(1.0f, 1.0f);
            const auto stepEnd = Clock::now();
            floorSeconds[static_cast<size_t>(i)] = std::chrono::duration<double>(stepStart - floorStart).count();
            stepSeconds[static_cast<size_t>(i)] = std::chrono::duration<double>(stepEnd - stepStart).count();
        }
        allocations = bench_support::allocations::total() - before;
        processesAtEnd = base->getProcessesCount();
        delete base;
        graveyard::sweep();
    }
    const double step = medianOf(stepSeconds);
    const double floor = medianOf(floorSeconds);
    state.counters["step_us"] = step * 1e6;
    state.counters["floor_us"] = floor * 1e6;
    state.counters["vs_floor"] = floor > 0 ? step / floor : 0;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / kSteps;
    state.counters["processes_start"] = processesAtStart;
    state.counters["processes_end"] = processesAtEnd;
}
BENCHMARK(BM_BusyDay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
