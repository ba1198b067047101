#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameplay/pathfinder/pathFinder_grid.h"

namespace pathFinder {
namespace {

using detail::Grid;
using detail::Node;

constexpr float kSqrt2 = 1.4142135f;
// Budgets at or below this are off.
constexpr double kMinBudget = 0.00001;

// Gives the node fresh search state the first time this search touches it.
void touch(const Grid& grid, Node* node) {
    if (node->generation == grid.generation) return;
    node->generation = grid.generation;
    node->g = node->f = node->h = node->depth = 0.0f;
    node->parent = nullptr;
    node->heapIndex = -1;
    node->closed = false;
}

// The open list: push moves up while strictly below the parent; pop moves the hole down through the smaller
// child (the right one on a tie), fills it with the last node and moves that up.
class OpenList {
public:
    explicit OpenList(Grid& grid) : mGrid(grid) { mGrid.numOpen = 0; }

    bool empty() const { return mGrid.numOpen == 0; }

    void push(Node* node) {
        if (mGrid.numOpen >= static_cast<int32_t>(mGrid.open.size())) {
            ZEV_ASSERT(!"canAdd()");
            return;
        }
        place(mGrid.numOpen++, node);
        siftUp(node->heapIndex);
    }

    Node* pop() {
        Node* root = mGrid.open[0];
        root->heapIndex = -1;
        const int32_t count = --mGrid.numOpen;
        if (count == 0) return root;
        Node* last = mGrid.open[count];
        int32_t hole = 0;
        for (int32_t left = 1; left < count; left = 2 * hole + 1) {
            const int32_t right = left + 1;
            const int32_t child = right < count && mGrid.open[right]->f <= mGrid.open[left]->f ? right : left;
            place(hole, mGrid.open[child]);
            hole = child;
        }
        place(hole, last);
        siftUp(hole);
        return root;
    }

    // The node's f went down: to its new place.
    void reorder(Node* node) {
        siftUp(node->heapIndex);
        siftDown(node->heapIndex);
    }

private:
    void place(int32_t index, Node* node) {
        mGrid.open[index] = node;
        node->heapIndex = index;
    }

    void siftUp(int32_t index) {
        Node* node = mGrid.open[index];
        while (index > 0) {
            const int32_t parent = (index - 1) / 2;
            if (!(node->f < mGrid.open[parent]->f)) break;
            place(index, mGrid.open[parent]);
            index = parent;
        }
        place(index, node);
    }

    void siftDown(int32_t index) {
        Node* node = mGrid.open[index];
        const int32_t count = mGrid.numOpen;
        for (int32_t left = 2 * index + 1; left < count; left = 2 * index + 1) {
            const int32_t right = left + 1;
            const int32_t child = right < count && mGrid.open[right]->f <= mGrid.open[left]->f ? right : left;
            if (!(mGrid.open[child]->f < node->f)) break;
            place(index, mGrid.open[child]);
            index = child;
        }
        place(index, node);
    }

    Grid& mGrid;
};

class Search {
public:
    Search(Grid& grid, int32_t endCol, int32_t endRow, const SearchParams& params)
        : mGrid(grid), mEndCol(endCol), mEndRow(endRow), mParams(params), mOpen(grid) {
        mPaysExtra = params.walkerType == kDefaulWalker || params.walkerType == kRoboMineWalker;
    }

    Node* run(Node* start, Node* end) {
        touch(mGrid, start);
        start->g = start->f = 0.0f;
        mOpen.push(start);
        while (!mOpen.empty()) {
            Node* node = mOpen.pop();
            node->closed = true;
            if (isGoal(node, end)) return node;
            expand(node);
        }
        return nullptr;
    }

private:
    bool isGoal(const Node* node, const Node* end) const {
        if (node == end) return true;
        if (mParams.target && node->object == mParams.target && node->walkable) return true;
        if (mParams.shootOverWall && node->parent) {
            const float dx = static_cast<float>(node->x - mEndCol);
            const float dy = static_cast<float>(node->y - mEndRow);
            return dx * dx + dy * dy <= mParams.range * mParams.range;
        }
        return false;
    }

    bool canEnter(int32_t col, int32_t row) const {
        if (!isInGrid(col, row)) return false;
        const Node* cell = mGrid.node(col, row);
        if (mParams.target && cell->object == mParams.target) return true;
        bool walkable = cell->walkable;
        if (mParams.walkerType == kFlyWalker || mParams.walkerType == kRoboMineWalker)
            walkable = true;
        else if (mParams.walkerType == kHeroDefencer)
            walkable = walkable || cell->typeMark == '#';
        return walkable && (mParams.allCellsOpen || mGrid.weights[mGrid.index(col, row)] == 1.0f);
    }

    void expand(Node* node) {
        const int32_t x = node->x;
        const int32_t y = node->y;
        static constexpr int32_t kStraight[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        bool taken[4];
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t col = x + kStraight[i][0];
            const int32_t row = y + kStraight[i][1];
            taken[i] = canEnter(col, row);
            if (taken[i]) visit(node, col, row, false);
        }
        if (mParams.walkerType == kRoboMineWalker) return;
        // A diagonal needs one of its two straight cells.
        static constexpr int32_t kDiagonal[4][4] = {{-1, -1, 0, 3}, {1, -1, 0, 1}, {1, 1, 1, 2}, {-1, 1, 2, 3}};
        for (const auto& d : kDiagonal) {
            if (!taken[d[2]] && !taken[d[3]]) continue;
            const int32_t col = x + d[0];
            const int32_t row = y + d[1];
            if (canEnter(col, row)) visit(node, col, row, true);
        }
    }

    void visit(Node* from, int32_t col, int32_t row, bool diagonal) {
        Node* next = mGrid.node(col, row);
        touch(mGrid, next);
        if (next->closed) return;
        float extra = 0.0f;
        float step = (diagonal ? kSqrt2 : 1.0f) / mParams.speed;
        if (mPaysExtra) {
            const size_t cell = mGrid.index(col, row);
            const float weight = mGrid.weights[cell];
            if (weight > 0.0f) {
                extra = weight * 0.5f /
                        ((static_cast<float>(mGrid.wallAttackers[cell]) + mParams.attackerFactor) * mParams.dps);
                if (mParams.afterBattle) extra *= 1000000.0f;
            }
            step *= from->depth * mParams.wayCoef + 1.0f;
        }
        const float g = from->g + extra + step;
        const bool isOpen = next->heapIndex >= 0;
        if (isOpen && !(g < next->g)) return;
        next->g = g;
        next->depth = from->depth + 1.0f;
        if (!(next->h > 0.0f)) {
            const float dx = static_cast<float>(col - mEndCol);
            const float dy = static_cast<float>(row - mEndRow);
            next->h = (1.0f / mParams.speed) * std::sqrt(dx * dx + dy * dy);
        }
        next->f = g + next->h;
        next->parent = from;
        if (isOpen)
            mOpen.reorder(next);
        else
            mOpen.push(next);
    }

    Grid& mGrid;
    int32_t mEndCol;
    int32_t mEndRow;
    const SearchParams& mParams;
    OpenList mOpen;
    bool mPaysExtra = false;
};

// The goal and its parents, from the start; the start side is dropped beyond the path's capacity.
void buildPath(const Node* goal, PathPoints& out) {
    uint32_t length = 0;
    for (const Node* node = goal; node; node = node->parent) ++length;
    if (length > PathPoints::capacity()) ZEV_ASSERT(!"canAdd()");
    uint32_t index = std::min(length, PathPoints::capacity());
    out.resize(index);
    for (const Node* node = goal; node && index > 0; node = node->parent)
        out[--index] = Vec2(static_cast<float>(node->x), static_cast<float>(node->y));
}

// Stops the path where the target, or a wall in the way, can be attacked.
SearchResult postPass(PathPoints& path, const SearchParams& params) {
    SearchResult result{ssFound, false, nullptr};
    const bool wallsStop = params.walkerType != kFlyWalker && params.walkerType != kHero &&
                           params.walkerType != kHeroDefencer;
    for (uint32_t i = 0; i < path.size(); ++i) {
        const Vec2 point = path[i];
        const int32_t col = static_cast<int32_t>(point.x);
        const int32_t row = static_cast<int32_t>(point.y);
        if (wallsStop && detail::weightAt(col, row) > 1.0f) {
            GameLuaObject* wall = getObjectAt(col, row);
            const Vec2 wallCell(static_cast<float>(col), static_cast<float>(row));
            for (uint32_t j = 0; j < i; ++j) {
                if (glm::length(path[j] - wallCell) > params.range) continue;
                if (params.shootOverWall || buildingInRange(wall, path[j], false, params.range)) {
                    path.resize(j + 1);
                    break;
                }
            }
            result.meetsObstacle = true;
            result.obstacle = wall;
            return result;
        }
        const Vec2 closest = getClosestBuildingPointToTarget(params.target, point);
        if (glm::length(point - closest) <= params.range &&
            (params.shootOverWall || !isWallOnLine(point, closest, params.target))) {
            path.resize(i + 1);
            return result;
        }
    }
    return result;
}

}  // namespace

SearchResult findPath(int32_t startCol, int32_t startRow, int32_t endCol, int32_t endRow, PathPoints& out,
                      const SearchParams& params) {
    Grid* grid = detail::grid();
    if (!isInGrid(startCol, startRow) || !isInGrid(endCol, endRow)) return {};
    const double budget = getBudget();
    if (budget > kMinBudget && getSecondsSpent() >= budget) return {ssPostponed, false, nullptr};
    const uint64_t started = zev_time::getTicks();
    out.clear();
    if (++grid->generation == 0) {
        // The stamps wrapped: every node starts over.
        for (Node& node : grid->nodes) node.generation = 0;
        grid->generation = 1;
    }
    Search search(*grid, endCol, endRow, params);
    const Node* goal = search.run(grid->node(startCol, startRow), grid->node(endCol, endRow));
    SearchResult result;
    if (goal) {
        buildPath(goal, out);
        result = params.target ? postPass(out, params) : SearchResult{ssFound, false, nullptr};
    }
    detail::addSpent(zev_time::getTicksDiffMs(started, zev_time::getTicks()) * 0.001);
    return result;
}

}  // namespace pathFinder
