// A global rating answer of 1,000 rows: parse plus the load into the rating model, and the dictionary the scripts
// get from ratings_globalRatingData built from it, next to protobuf-lite parsing the same bytes alone in the same
// run. "vs_parse" is parse plus load divided by the parse alone (goal: within 2); "vs_frame" is one dictionary
// build divided by a 16.7 ms frame (goal: within 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/support/own_base_rig.h"
#include "sources/gameAPI/logic/Ratings/RatingRecords.h"
#include "sources/gameAPI/protocol/proto/ratings.pb.h"
#include "tests/support/profile_builder/competition_answers.h"

namespace {

using Clock = std::chrono::steady_clock;
using game_logic::ratings::PlayersRatingsResponse;

constexpr int kRows = 1000;
constexpr double kFrameSeconds = 1.0 / 60.0;

// The engine modules the rows read (the own base's unlocks decide the rating flags); made once.
bench_support::OwnBaseRig& rig() {
    static bench_support::OwnBaseRig instance("ratings",
                                              support::competition_answers::playersRating(kRows).SerializeAsString());
    return instance;
}

void BM_GlobalRatingOf1000Rows(benchmark::State& state) {
    bench_support::OwnBaseRig& r = rig();
    ratings::PlayersRating table;
    PlayersRatingsResponse answer;
    PlayersRatingsResponse alone;
    double loadSeconds = 0;
    double buildSeconds = 0;
    double parseSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        answer.Clear();
        if (!answer.ParseFromString(r.bytes())) state.SkipWithError("the answer does not parse");
        ratings::loadTable(table, answer);
        const auto loaded = Clock::now();
        benchmark::DoNotOptimize(table.build());
        const auto built = Clock::now();
        alone.Clear();
        benchmark::DoNotOptimize(alone.ParseFromString(r.bytes()));
        const auto parsed = Clock::now();
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        buildSeconds += std::chrono::duration<double>(built - loaded).count();
        parseSeconds += std::chrono::duration<double>(parsed - built).count();
    }
    state.counters["vs_parse"] = loadSeconds / parseSeconds;
    state.counters["vs_frame"] = buildSeconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.counters["rows"] = static_cast<double>(table.rows.size());
    table.clear();
}
BENCHMARK(BM_GlobalRatingOf1000Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
