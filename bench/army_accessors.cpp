// The per-level unit and technology accessors the battle reads for every object at 30 Hz
// (units::getUnitDPS, units::getUnitRange, techs::getTechRange, techs::getTechDamage over every type and level),
// next to the same values read by bare plist::Elem lookups in the same run. "ns_per_call" the accessor time of
// one value, "vs_bare" that divided by the bare lookup's, "page_ms" the time of 200 accessor calls (a page
// update). Goal: vs_bare within 1.5, page_ms under 0.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/support/star_base_modules.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/logic/technology/techs.h"
#include "sources/gameAPI/logic/units/units.h"

namespace {

using Clock = std::chrono::steady_clock;

// The configuration over the sample data folder; made once for the program.
void startModules() { static bench_support::StarBaseModules modules("army"); }

// The four values of one type and level through the accessors.
float throughAccessors(int32_t type, int32_t level) {
    return static_cast<float>(units::getUnitDPS(type, level)) + units::getUnitRange(type, level) +
           techs::getTechRange(type, level) + techs::getTechDamage(type, level);
}

// The same four values read straight from the documents.
float throughBareLookups(int32_t type, int32_t level) {
    plist::Elem unitLevel = plist::Elem(config::get(ctUnits)).getElem(units::getUnitName(type)).getElemByIndex(level);
    plist::Elem techLevel =
        plist::Elem(config::get(ctTechnologies)).getElem(techs::getTechName(type)).getElemByIndex(level);
    return static_cast<float>(unitLevel.getElem("dps").getInt(0)) + unitLevel.getElem("range").getFloat(0.0f) +
           techLevel.getElem("radius").getFloat(0.0f) + techLevel.getElem("damage").getFloat(0.0f);
}

// Seconds per value of one sweep over every type and level, the best of `rounds` sweeps.
template <typename Read>
double secondsPerValue(Read read, int32_t rounds, float& sink) {
    double best = 1e9;
    for (int32_t round = 0; round < rounds; ++round) {
        int32_t values = 0;
        const auto start = Clock::now();
        for (int32_t type = 0; type < units::numUnitTypes; ++type) {
            const int32_t levels = techs::getTechMaxLevel(type) + 1;
            for (int32_t level = 0; level < levels; ++level) {
                sink += read(type, level);
                values += 4;
            }
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / values);
    }
    return best;
}

void BM_BattleAccessors(benchmark::State& state) {
    startModules();
    float sink = 0;
    double accessor = 0;
    double bare = 0;
    for (auto _ : state) {
        accessor = secondsPerValue(throughAccessors, 200, sink);
        bare = secondsPerValue(throughBareLookups, 200, sink);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ns_per_call"] = accessor * 1e9;
    state.counters["bare_ns"] = bare * 1e9;
    state.counters["vs_bare"] = bare > 0 ? accessor / bare : 0;
    state.counters["page_ms"] = accessor * 200 * 1e3;
}
BENCHMARK(BM_BattleAccessors)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
