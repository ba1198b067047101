#pragma once

// Grids drawn as text for the path finder's tests, and an independent search over the same costs.
//
//   '.' open ground   '#' not walkable   'W' wall (weight 100, held by the wall object)
//   '1' a cell of weight 1   'm' not walkable but marked '#'   'S' start   'E' end   '*' start and end
//   'T' a target object's cell (not walkable)   't' a target object's walkable cell

#include <cmath>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "sources/gameplay/pathfinder/pathFinder.h"

namespace path_test {

struct DrawnMap {
    int32_t startCol = -1, startRow = -1, endCol = -1, endRow = -1;
};

// Draws the rows with their first character at (left, top) of an empty grid; the rest stays open ground.
inline DrawnMap drawMap(const std::vector<std::string>& rows, GameLuaObject* wall = nullptr,
                        GameLuaObject* target = nullptr, int32_t left = 10, int32_t top = 10) {
    DrawnMap drawn;
    for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r) {
        for (int32_t c = 0; c < static_cast<int32_t>(rows[r].size()); ++c) {
            const int32_t col = left + c;
            const int32_t row = top + r;
            switch (rows[r][c]) {
                case '#':
                    pathFinder::setWalkable(col, row, false);
                    break;
                case 'm':
                    pathFinder::setWalkable(col, row, false);
                    pathFinder::setTypeMark(col, row, '#');
                    break;
                case 'W':
                    pathFinder::setWeight(col, row, 100.0f);
                    pathFinder::setObject(col, row, wall);
                    break;
                case '1':
                    pathFinder::setWeight(col, row, 1.0f);
                    break;
                case 'T':
                    pathFinder::setWalkable(col, row, false);
                    pathFinder::setObject(col, row, target);
                    break;
                case 't':
                    pathFinder::setObject(col, row, target);
                    break;
                case '*':
                    drawn.endCol = col;
                    drawn.endRow = row;
                    [[fallthrough]];
                case 'S':
                    drawn.startCol = col;
                    drawn.startRow = row;
                    break;
                case 'E':
                    drawn.endCol = col;
                    drawn.endRow = row;
                    break;
                default:
                    break;
            }
        }
    }
    return drawn;
}

// The cost of a step into the cell, as the search prices it for walker types 0 and 3 with way coefficient 0.
inline float stepCost(int32_t col, int32_t row, bool diagonal, const pathFinder::SearchParams& p) {
    float extra = 0.0f;
    const float weight = pathFinder::getWeight(col, row);
    if (weight > 0.0f) {
        extra = weight * 0.5f /
                ((static_cast<float>(pathFinder::getWallTargetsNum(col, row)) + p.attackerFactor) * p.dps);
        if (p.afterBattle) extra *= 1000000.0f;
    }
    return extra + (diagonal ? 1.4142135f : 1.0f) / p.speed;
}

inline double pathCost(const pathFinder::PathPoints& path, const pathFinder::SearchParams& p) {
    double cost = 0.0;
    for (uint32_t i = 1; i < path.size(); ++i) {
        const bool diagonal = path[i].x != path[i - 1].x && path[i].y != path[i - 1].y;
        cost += stepCost(static_cast<int32_t>(path[i].x), static_cast<int32_t>(path[i].y), diagonal, p);
    }
    return cost;
}

// Dijkstra over the whole grid with the search's entry and neighbour rules (walker type 0, every cell open):
// the least cost to the end cell, or -1 when it cannot be reached.
inline double dijkstraCost(int32_t sc, int32_t sr, int32_t ec, int32_t er, const pathFinder::SearchParams& p) {
    const int32_t columns = pathFinder::getColumns();
    const int32_t rows = pathFinder::getRows();
    const auto enter = [&](int32_t c, int32_t r) { return pathFinder::isWalkable(c, r); };
    std::vector<double> cost(static_cast<size_t>(columns) * rows, 1e300);
    using Item = std::pair<double, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    cost[sc + sr * columns] = 0.0;
    open.push({0.0, sc + sr * columns});
    while (!open.empty()) {
        const auto [g, cell] = open.top();
        open.pop();
        if (g > cost[cell]) continue;
        const int32_t x = cell % columns;
        const int32_t y = cell / columns;
        if (x == ec && y == er) return g;
        const int32_t straight[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        bool taken[4];
        const auto relax = [&, g = g](int32_t c, int32_t r, bool diagonal) {
            const double next = g + stepCost(c, r, diagonal, p);
            if (next < cost[c + r * columns]) {
                cost[c + r * columns] = next;
                open.push({next, c + r * columns});
            }
        };
        for (int32_t i = 0; i < 4; ++i) {
            taken[i] = enter(x + straight[i][0], y + straight[i][1]);
            if (taken[i]) relax(x + straight[i][0], y + straight[i][1], false);
        }
        const int32_t diagonals[4][4] = {{-1, -1, 0, 3}, {1, -1, 0, 1}, {1, 1, 1, 2}, {-1, 1, 2, 3}};
        for (const auto& d : diagonals) {
            if ((taken[d[2]] || taken[d[3]]) && enter(x + d[0], y + d[1])) relax(x + d[0], y + d[1], true);
        }
    }
    return -1.0;
}

}  // namespace path_test
