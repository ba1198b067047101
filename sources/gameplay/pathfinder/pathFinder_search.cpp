#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/pathfinder/pathFinder_grid.h"

namespace pathFinder {
namespace {

using detail::Cell;
using detail::Grid;
using detail::kClosed;
using detail::kOpen;
using detail::OpenEntry;
using detail::SearchNode;

constexpr float kSqrt2 = 1.4142135f;
// Budgets at or below this are off.
constexpr double kMinBudget = 0.00001;

// The open list over the grid's heap array: push moves up while strictly below the parent; pop moves the hole
// down through the smaller child (the right one on a tie), fills it with the last entry and moves that up.
// With kKeepsPlaces each open cell knows its heap index; without, an open cell is only marked open, and the rare
// decrease looks its entry up, which spares every move a store into the cell's state.
template <bool kKeepsPlaces>
class OpenList {
public:
    explicit OpenList(Grid& grid)
        : mHeap(grid.open.data()), mNodes(grid.search.data()), mCapacity(static_cast<int32_t>(grid.open.size())) {}

    bool empty() const { return mCount == 0; }

    void push(int32_t cell, float f) {
        if (mCount >= mCapacity) {
            ZEV_ASSERT(!"canAdd()");
            return;
        }
        siftUp(mCount++, {f, cell});
        if constexpr (!kKeepsPlaces) mNodes[cell].heapIndex = kOpen;
    }

    // The cell of least f, now closed.
    int32_t pop() {
        const int32_t root = mHeap[0].cell;
        mNodes[root].heapIndex = kClosed;
        const int32_t count = --mCount;
        if (count == 0) return root;
        const OpenEntry last = mHeap[count];
        int32_t hole = 0;
        // The child is chosen without a branch: the entry at `count` is still in the array, so it may be read.
        for (int32_t left = 1; left < count; left = 2 * hole + 1) {
            const int32_t child = left + static_cast<int32_t>((left + 1 < count) & smallerIsRight(left));
            place(hole, mHeap[child]);
            hole = child;
        }
        siftUp(hole, last);
        return root;
    }

    // The open cell's f went down: to its new place.
    void decrease(int32_t cell, float f) { siftDown(siftUp(indexOf(cell), {f, cell})); }

private:
    // 1 when the right sibling of `left` has the smaller f or the same (the right one wins a tie).
    int32_t smallerIsRight(int32_t left) const { return static_cast<int32_t>(mHeap[left + 1].f <= mHeap[left].f); }

    void place(int32_t index, OpenEntry entry) {
        mHeap[index] = entry;
        if constexpr (kKeepsPlaces) mNodes[entry.cell].heapIndex = index;
    }

    // The open cell's heap index.
    int32_t indexOf(int32_t cell) const {
        if constexpr (kKeepsPlaces) {
            return mNodes[cell].heapIndex;
        } else {
            int32_t index = 0;
            while (index + 1 < mCount && mHeap[index].cell != cell) ++index;
            return index;
        }
    }

    int32_t siftUp(int32_t index, OpenEntry entry) {
        while (index > 0) {
            const int32_t parent = (index - 1) / 2;
            if (!(entry.f < mHeap[parent].f)) break;
            place(index, mHeap[parent]);
            index = parent;
        }
        place(index, entry);
        return index;
    }

    void siftDown(int32_t index) {
        const OpenEntry entry = mHeap[index];
        for (int32_t left = 2 * index + 1; left < mCount; left = 2 * index + 1) {
            const int32_t right = left + 1;
            const int32_t child = right < mCount && mHeap[right].f <= mHeap[left].f ? right : left;
            if (!(mHeap[child].f < entry.f)) break;
            place(index, mHeap[child]);
            index = child;
        }
        place(index, entry);
    }

    OpenEntry* mHeap;
    SearchNode* mNodes;
    int32_t mCapacity;
    int32_t mCount = 0;
};

// Which cells a walker type may stand on.
enum class Footing { kWalkable, kAny, kWalkableOrMarked };

// One search, made for a walker type's rules: straight steps only or diagonals too, its footing, and whether it
// pays the extra costs of weighted cells and the way coefficient.
template <bool kDiagonals, Footing kFooting, bool kPaysExtra>
class Search {
public:
    Search(Grid& grid, int32_t endCol, int32_t endRow, const SearchParams& params)
        : mCells(grid.cells.data()),
          mNodes(grid.search.data()),
          mDepths(grid.depths.data()),
          mWeights(grid.weights.data()),
          mWallAttackers(grid.wallAttackers.data()),
          mColumns(grid.columns),
          mRows(grid.rows),
          mGeneration(grid.generation),
          mEndCol(endCol),
          mEndRow(endRow),
          mTarget(params.target),
          mShootOverWall(params.shootOverWall),
          mRangeSquared(params.range * params.range),
          mStraightStep(1.0f / params.speed),
          mDiagonalStep(kSqrt2 / params.speed),
          mInverseSpeed(1.0f / params.speed),
          mDps(params.dps),
          mAttackerFactor(params.attackerFactor),
          mWayCoef(params.wayCoef),
          mTracksDepth(kPaysExtra && params.wayCoef != 0.0f),
          mAllCellsOpen(params.allCellsOpen),
          mAfterBattle(params.afterBattle),
          mOpen(grid) {}

    // The goal cell reached, or -1.
    int32_t run(int32_t start, int32_t end) {
        touch(start);
        mDepths[start] = 0.0f;
        mOpen.push(start, 0.0f);
        while (!mOpen.empty()) {
            const int32_t cell = mOpen.pop();
            const SearchNode& node = mNodes[cell];
            const int32_t row = cell / mColumns;
            const int32_t col = cell - row * mColumns;
            if (isGoal(cell, node, col, row, end)) return cell;
            expand(cell, node, col, row);
        }
        return -1;
    }

private:
    SearchNode& touch(int32_t cell) {
        SearchNode& node = mNodes[cell];
        if (node.generation != mGeneration) node = SearchNode{0.0f, -1, -1, mGeneration};
        return node;
    }

    bool isGoal(int32_t cell, const SearchNode& node, int32_t col, int32_t row, int32_t end) const {
        if (cell == end) return true;
        if (mTarget && mCells[cell].object == mTarget && mCells[cell].walkable) return true;
        if (mShootOverWall && node.parent >= 0) {
            const float dx = static_cast<float>(col - mEndCol);
            const float dy = static_cast<float>(row - mEndRow);
            return dx * dx + dy * dy <= mRangeSquared;
        }
        return false;
    }

    // The cell is inside the grid.
    bool canEnter(int32_t cell) const {
        const Cell& c = mCells[cell];
        if (mTarget && c.object == mTarget) return true;
        bool walkable = true;
        if constexpr (kFooting == Footing::kWalkable) walkable = c.walkable;
        if constexpr (kFooting == Footing::kWalkableOrMarked) walkable = c.walkable || c.typeMark == '#';
        return walkable && (mAllCellsOpen || mWeights[cell] == 1.0f);
    }

    // The expanded cell as its neighbours need it.
    struct From {
        int32_t cell;
        float g;
        float nextDepth;
    };

    void expand(int32_t cell, const SearchNode& node, int32_t col, int32_t row) {
        From from{cell, node.g, 0.0f};
        float straight = mStraightStep;
        float diagonal = mDiagonalStep;
        // Without a way coefficient the factor is exactly 1.
        if (mTracksDepth) {
            const float depth = mDepths[cell];
            from.nextDepth = depth + 1.0f;
            const float way = depth * mWayCoef + 1.0f;
            straight *= way;
            diagonal *= way;
        }
        // Up, right, down, left.
        const bool taken[4] = {row > 0 && canEnter(cell - mColumns), col + 1 < mColumns && canEnter(cell + 1),
                               row + 1 < mRows && canEnter(cell + mColumns), col > 0 && canEnter(cell - 1)};
        if (taken[0]) visit(from, cell - mColumns, col, row - 1, straight);
        if (taken[1]) visit(from, cell + 1, col + 1, row, straight);
        if (taken[2]) visit(from, cell + mColumns, col, row + 1, straight);
        if (taken[3]) visit(from, cell - 1, col - 1, row, straight);
        if constexpr (kDiagonals) {
            // A diagonal needs one of its two straight cells.
            static constexpr int32_t kDiagonal[4][4] = {{-1, -1, 0, 3}, {1, -1, 0, 1}, {1, 1, 1, 2}, {-1, 1, 2, 3}};
            for (const auto& d : kDiagonal) {
                if (!taken[d[2]] && !taken[d[3]]) continue;
                const int32_t c = col + d[0];
                const int32_t r = row + d[1];
                if (c < 0 || r < 0 || c >= mColumns || r >= mRows) continue;
                const int32_t next = r * mColumns + c;
                if (canEnter(next)) visit(from, next, c, r, diagonal);
            }
        }
    }

    [[gnu::always_inline]] void visit(const From& from, int32_t cell, int32_t col, int32_t row, float step) {
        SearchNode& next = touch(cell);
        if (next.heapIndex == kClosed) return;
        float extra = 0.0f;
        if constexpr (kPaysExtra) {
            const float weight = mWeights[cell];
            if (weight > 0.0f) {
                extra = weight * 0.5f / ((static_cast<float>(mWallAttackers[cell]) + mAttackerFactor) * mDps);
                if (mAfterBattle) extra *= 1000000.0f;
            }
        }
        const float g = from.g + extra + step;
        const bool isOpen = next.heapIndex >= 0;
        if (isOpen && !(g < next.g)) return;
        next.g = g;
        next.parent = from.cell;
        if (mTracksDepth) mDepths[cell] = from.nextDepth;
        const float dx = static_cast<float>(col - mEndCol);
        const float dy = static_cast<float>(row - mEndRow);
        const float h = mInverseSpeed * std::sqrt(dx * dx + dy * dy);
        if (isOpen)
            mOpen.decrease(cell, g + h);
        else
            mOpen.push(cell, g + h);
    }

    const Cell* mCells;
    SearchNode* mNodes;
    float* mDepths;
    const float* mWeights;
    const int32_t* mWallAttackers;
    int32_t mColumns;
    int32_t mRows;
    uint32_t mGeneration;
    int32_t mEndCol;
    int32_t mEndRow;
    const GameLuaObject* mTarget;
    bool mShootOverWall;
    float mRangeSquared;
    float mStraightStep;
    float mDiagonalStep;
    float mInverseSpeed;
    float mDps;
    float mAttackerFactor;
    float mWayCoef;
    bool mTracksDepth;
    bool mAllCellsOpen;
    bool mAfterBattle;
    // Walkers without diagonals seldom improve an open cell (a few times a search, where cells are weighted);
    // walkers with diagonals do it about every other step and keep the places.
    OpenList<kDiagonals> mOpen;
};

template <bool kDiagonals, Footing kFooting, bool kPaysExtra>
int32_t searchAs(Grid& grid, int32_t start, int32_t end, int32_t endCol, int32_t endRow, const SearchParams& params) {
    return Search<kDiagonals, kFooting, kPaysExtra>(grid, endCol, endRow, params).run(start, end);
}

// The goal cell reached under the walker type's rules, or -1.
int32_t search(Grid& grid, int32_t start, int32_t end, int32_t endCol, int32_t endRow, const SearchParams& params) {
    switch (params.walkerType) {
        case kDefaulWalker:
            return searchAs<true, Footing::kWalkable, true>(grid, start, end, endCol, endRow, params);
        case kFlyWalker:
            return searchAs<true, Footing::kAny, false>(grid, start, end, endCol, endRow, params);
        case kRoboMineWalker:
            return searchAs<false, Footing::kAny, true>(grid, start, end, endCol, endRow, params);
        case kHeroDefencer:
            return searchAs<true, Footing::kWalkableOrMarked, false>(grid, start, end, endCol, endRow, params);
        default:
            return searchAs<true, Footing::kWalkable, false>(grid, start, end, endCol, endRow, params);
    }
}

// The goal and its parents, from the start; the start side is dropped beyond the path's capacity.
void buildPath(const Grid& grid, int32_t goal, PathPoints& out) {
    uint32_t length = 0;
    for (int32_t cell = goal; cell >= 0; cell = grid.search[static_cast<size_t>(cell)].parent) ++length;
    if (length > PathPoints::capacity()) ZEV_ASSERT(!"canAdd()");
    uint32_t index = std::min(length, PathPoints::capacity());
    out.resize(index);
    for (int32_t cell = goal; cell >= 0 && index > 0; cell = grid.search[static_cast<size_t>(cell)].parent)
        out[--index] = Vec2(static_cast<float>(cell % grid.columns), static_cast<float>(cell / grid.columns));
}

// Stops the path where the target, or a wall in the way, can be attacked.
SearchResult postPass(PathPoints& path, const SearchParams& params) {
    SearchResult result{ssFound, false, nullptr};
    const bool wallsStop = params.walkerType != kFlyWalker && params.walkerType != kHero &&
                           params.walkerType != kHeroDefencer;
    for (uint32_t i = 0; i < path.size(); ++i) {
        const Vec2 point = path[i];
        const int32_t col = map::cellIndex(point.x);
        const int32_t row = map::cellIndex(point.y);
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
        for (SearchNode& node : grid->search) node.generation = 0;
        grid->generation = 1;
    }
    const int32_t goal = search(*grid, static_cast<int32_t>(grid->index(startCol, startRow)),
                                static_cast<int32_t>(grid->index(endCol, endRow)), endCol, endRow, params);
    SearchResult result;
    if (goal >= 0) {
        buildPath(*grid, goal, out);
        result = params.target ? postPass(out, params) : SearchResult{ssFound, false, nullptr};
    }
    detail::addSpent(zev_time::getTicksDiffMs(started, zev_time::getTicks()) * 0.001);
    return result;
}

}  // namespace pathFinder
