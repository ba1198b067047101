// Path searches on the 84 x 84 battle grid next to a textbook A* (std::priority_queue with lazy deletion,
// arrays made per search, the same costs and neighbour rules) in the same run, on three maps: an empty map, a
// walled base (buildings behind a ring of walls) and a maze; queries from the map's edge to building cells,
// for walker types 0 and 3. Every status and cost must match the textbook search, or the run fails.
// Counters: "p50_us" and "p99_us" of the grid's searches, "expansions" the textbook's nodes taken per query,
// "vs_textbook_astar" the textbook's total time divided by the grid's. Goal: at least 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace {

using Clock = std::chrono::steady_clock;
// The ring and building coordinates in buildMap and the 25 to 58 target range in makeQueries are
// fixed numbers chosen for this size, so they have to change with it.
constexpr int32_t kSize = 84;

// Start column and row, then end column and row.
struct Query {
    int32_t sc, sr, ec, er;
};

enum MapKind { mkEmpty, mkWalledBase, mkMaze };

// Builds the map with pathFinder::init, which BM_PathSearch pairs with shutdown after its loop.
// The maze draws from the generator that makeQueries uses next, so a change in the number of draws
// here also changes the queries.
void buildMap(MapKind kind, std::mt19937& random) {
    pathFinder::init(kSize, kSize);
    if (kind == mkWalledBase) {
        // Buildings of 3 x 3 inside a ring of walls around cells 20 ... 63.
        for (int32_t i = 20; i <= 63; ++i) {
            // Ring cells get a weight but stay walkable, so a search may go through a wall at the
            // extra cost stepCost gives it.
            for (int32_t j : {20, 63}) {
                pathFinder::setWeight(i, j, 100.0f);
                pathFinder::setWeight(j, i, 100.0f);
            }
        }
        // Buildings start at 24, 29, up to 59 on both axes, which leaves lanes two cells wide and
        // keeps the last one (59 to 61) inside the ring.
        for (int32_t x = 24; x < 60; x += 5)
            for (int32_t y = 24; y < 60; y += 5)
                for (int32_t c = x; c < x + 3; ++c)
                    for (int32_t r = y; r < y + 3; ++r) pathFinder::setWalkable(c, r, false);
    } else if (kind == mkMaze) {
        // Walls on every other row and column with random gaps.
        std::uniform_int_distribution<int32_t> gap(0, 9);
        // Columns 2, 6, 10 and so on are walled along their length, columns 4, 8, 12 only on even
        // rows. A draw of 0 or 1 out of 0 to 9 leaves a gap, so about 8 in 10 candidates are
        // blocked. Rows and columns 0 and 1 stay open for the queries' starts.
        for (int32_t c = 2; c < kSize - 2; c += 2)
            for (int32_t r = 2; r < kSize - 2; ++r)
                if ((r % 2 == 0 || c % 4 == 2) && gap(random) > 1) pathFinder::setWalkable(c, r, false);
    }
}

std::vector<Query> makeQueries(std::mt19937& random, int32_t count) {
    std::uniform_int_distribution<int32_t> edge(0, kSize - 1);
    std::uniform_int_distribution<int32_t> inner(25, 58);
    std::vector<Query> queries;
    while (static_cast<int32_t>(queries.size()) < count) {
        const int32_t e = edge(random);
        Query q{e, 0, inner(random), inner(random)};
        // Starts alternate between row 0 and column 0.
        if (queries.size() % 2) std::swap(q.sc, q.sr);
        if (!pathFinder::isWalkable(q.sc, q.sr)) continue;
        // A target may fall on a blocked cell, so it is opened. This edits the shared map, which
        // is why all queries are made before the first search. The opened centre of a building can
        // still be enclosed, and then both searches must report no path.
        pathFinder::setWalkable(q.ec, q.er, true);
        queries.push_back(q);
    }
    return queries;
}

// Cost of entering a cell; the cell being left adds nothing. At speed 1.5 a straight step costs
// 0.667 and a diagonal one 0.943. A wall of weight 100 at dps 20 adds 2.5 when targets plus
// attackerFactor come to 1.
float stepCost(int32_t col, int32_t row, bool diagonal, const pathFinder::SearchParams& p) {
    float extra = 0.0f;
    const float weight = pathFinder::getWeight(col, row);
    if (weight > 0.0f)
        extra = weight * 0.5f / ((static_cast<float>(pathFinder::getWallTargetsNum(col, row)) + p.attackerFactor) * p.dps);
    return extra + (diagonal ? 1.4142135f : 1.0f) / p.speed;
}

bool enterable(int32_t c, int32_t r, int32_t walker) {
    if (!pathFinder::isInGrid(c, r)) return false;
    // The bounds test comes first because this walker ignores blocked cells and is held only by
    // the grid's edge.
    return walker == pathFinder::kRoboMineWalker || pathFinder::isWalkable(c, r);
}

// The textbook search: its own arrays per search, a binary heap of (f, cell) with stale entries skipped.
struct Textbook {
    // Stays negative when the target is not reached, which BM_PathSearch reads as no path.
    double cost = -1.0;
    int64_t expansions = 0;
};

Textbook textbookAStar(const Query& q, const pathFinder::SearchParams& p) {
    const int32_t cells = kSize * kSize;
    std::vector<float> g(cells, INFINITY);
    std::vector<char> closed(cells, 0);
    using Item = std::pair<float, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    // Straight-line distance over speed, without wall costs, never exceeds the real remaining
    // cost, so a cell's cost is final once it is closed.
    const auto h = [&](int32_t c, int32_t r) {
        const float dx = static_cast<float>(c - q.ec), dy = static_cast<float>(r - q.er);
        return std::sqrt(dx * dx + dy * dy) / p.speed;
    };
    Textbook result;
    g[q.sc + q.sr * kSize] = 0.0f;
    open.push({h(q.sc, q.sr), q.sc + q.sr * kSize});
    while (!open.empty()) {
        const int32_t cell = open.top().second;
        open.pop();
        // A cell is pushed again whenever its cost drops, so older entries turn up here after it
        // is closed and are not counted as expansions.
        if (closed[cell]) continue;
        closed[cell] = 1;
        ++result.expansions;
        const int32_t x = cell % kSize, y = cell / kSize;
        // Tested on taking the cell, not on pushing it, since a cheaper way in may still be found
        // while it waits in the heap.
        if (x == q.ec && y == q.er) {
            result.cost = g[cell];
            return result;
        }
        const auto relax = [&](int32_t c, int32_t r, bool diagonal) {
            const int32_t next = c + r * kSize;
            if (closed[next]) return;
            const float cost = g[cell] + stepCost(c, r, diagonal, p);
            if (cost < g[next]) {
                g[next] = cost;
                open.push({cost + h(c, r), next});
            }
        };
        const int32_t straight[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        bool taken[4];
        for (int32_t i = 0; i < 4; ++i) {
            taken[i] = enterable(x + straight[i][0], y + straight[i][1], p.walkerType);
            if (taken[i]) relax(x + straight[i][0], y + straight[i][1], false);
        }
        if (p.walkerType == pathFinder::kRoboMineWalker) continue;
        // Column and row offset, then the indexes in straight of the two cells beside that
        // diagonal. For example {-1, -1, 0, 3} needs the cell above or the one to the left to be
        // enterable, so only squeezing between two blocked cells is barred.
        const int32_t diagonals[4][4] = {{-1, -1, 0, 3}, {1, -1, 0, 1}, {1, 1, 1, 2}, {-1, 1, 2, 3}};
        for (const auto& d : diagonals)
            if ((taken[d[2]] || taken[d[3]]) && enterable(x + d[0], y + d[1], p.walkerType))
                relax(x + d[0], y + d[1], true);
    }
    return result;
}

// Prices the grid's path with the textbook's stepCost. Counting starts at 1 because the start cell
// is not paid for, and each point must be a neighbour of the one before.
double pathCost(const pathFinder::PathPoints& path, const pathFinder::SearchParams& p) {
    double cost = 0.0;
    for (uint32_t i = 1; i < path.size(); ++i) {
        const bool diagonal = path[i].x != path[i - 1].x && path[i].y != path[i - 1].y;
        cost += stepCost(static_cast<int32_t>(path[i].x), static_cast<int32_t>(path[i].y), diagonal, p);
    }
    return cost;
}

void BM_PathSearch(benchmark::State& state) {
    static bool engine = [] {
        vary::init();
        settings::set(settings::siPathFinderBudgetMicros, "0");
        return true;
    }();
    (void)engine;
    const auto kind = static_cast<MapKind>(state.range(0));
    pathFinder::SearchParams params;
    params.walkerType = static_cast<int32_t>(state.range(1));
    params.shootOverWall = false;
    params.speed = 1.5f;
    params.dps = 20.0f;
    // The fixed seed gives the same map and queries each time the library calls this function to
    // settle the iteration count.
    std::mt19937 random(84);
    buildMap(kind, random);
    const std::vector<Query> queries = makeQueries(random, 64);
    static pathFinder::PathPoints path;
    std::vector<double> ours;
    double oursTotal = 0.0, textbookTotal = 0.0;
    int64_t expansions = 0;
    for (auto _ : state) {
        for (const Query& q : queries) {
            // Both searches are timed back to back per query, so machine load affects them alike.
            // The library's own time covers both searches and the check, so only the counters
            // compare them.
            const auto a = Clock::now();
            const pathFinder::SearchResult result = pathFinder::findPath(q.sc, q.sr, q.ec, q.er, path, params);
            const auto b = Clock::now();
            const Textbook textbook = textbookAStar(q, params);
            const auto c = Clock::now();
            const double us = std::chrono::duration<double, std::micro>(b - a).count();
            ours.push_back(us);
            oursTotal += us;
            textbookTotal += std::chrono::duration<double, std::micro>(c - b).count();
            expansions += textbook.expansions;
            const bool found = result.status == pathFinder::ssFound;
            // Costs are compared, not cells, since different paths can tie. The tolerance grows
            // with the cost to absorb float rounding: 0.041 at a cost of 40.
            if (found != (textbook.cost >= 0.0) ||
                (found && std::abs(pathCost(path, params) - textbook.cost) > 1e-3 * (1.0 + textbook.cost))) {
                std::fprintf(stderr, "mismatch at (%d,%d)->(%d,%d): status %d cost %f, textbook %f\n", q.sc, q.sr,
                             q.ec, q.er, result.status, found ? pathCost(path, params) : -1.0, textbook.cost);
                std::exit(1);
            }
        }
    }
    std::sort(ours.begin(), ours.end());
    state.counters["p50_us"] = ours[ours.size() / 2];
    // With one iteration there are 64 samples, so this takes index 63, the slowest search.
    state.counters["p99_us"] = ours[ours.size() * 99 / 100];
    state.counters["expansions"] = static_cast<double>(expansions) / static_cast<double>(ours.size());
    state.counters["vs_textbook_astar"] = textbookTotal / oursTotal;
    pathFinder::shutdown();
}

BENCHMARK(BM_PathSearch)
    ->ArgNames({"map", "walker"})
    ->Args({mkEmpty, 0})
    ->Args({mkWalledBase, 0})
    ->Args({mkMaze, 0})
    ->Args({mkEmpty, 3})
    ->Args({mkWalledBase, 3})
    ->Args({mkMaze, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
