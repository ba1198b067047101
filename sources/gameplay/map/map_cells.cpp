#include <algorithm>
#include <utility>

#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace map {
namespace {

// The first and the end index (of 0 .. n) whose cell first + index lies on a grid line of `cells` cells.
std::pair<int64_t, int64_t> indicesOnGrid(int64_t first, int64_t n, int64_t cells) {
    return {std::max<int64_t>(0, -first), std::min<int64_t>(n, cells - first)};
}

// Calls fn(col, row, index of the cell's column, index of its row) over those of the n x n cells from the corner
// that lie on the grid, columns outer; cells off the grid are skipped, so the work is bounded by the grid. A corner
// that is not a number within the integers is refused with a logged error.
template <class Fn>
void forCells(const Vec2& corner, int32_t n, Fn fn) {
    constexpr float kLimit = 2147483648.0f;
    const auto isCell = [](float value) { return value >= -kLimit && value < kLimit; };
    if (!isCell(corner.x) || !isCell(corner.y)) {
        ZEV_LOG_ERROR("Map cells from corner (%g, %g) refused: not a cell\n", static_cast<double>(corner.x),
                      static_cast<double>(corner.y));
        return;
    }
    const int64_t firstCol = static_cast<int32_t>(corner.x);
    const int64_t firstRow = static_cast<int32_t>(corner.y);
    const auto [colBegin, colEnd] = indicesOnGrid(firstCol, n, pathFinder::getColumns());
    const auto [rowBegin, rowEnd] = indicesOnGrid(firstRow, n, pathFinder::getRows());
    for (int64_t i = colBegin; i < colEnd; ++i) {
        for (int64_t j = rowBegin; j < rowEnd; ++j)
            fn(static_cast<int32_t>(firstCol + i), static_cast<int32_t>(firstRow + j), static_cast<int32_t>(i),
               static_cast<int32_t>(j));
    }
}

}  // namespace

bool checkEstablishHere(const Vec2& corner, const Vec2& size) {
    // Values far off the zone (or not numbers) are refused before they are cut to whole cells.
    const auto inZone = [](float value) { return value > -1.0f && value < static_cast<float>(kZoneEnd); };
    if (!inZone(corner.x) || !inZone(corner.y) || !inZone(size.x) || !inZone(size.y)) return false;
    const int32_t cx = static_cast<int32_t>(corner.x);
    const int32_t cy = static_cast<int32_t>(corner.y);
    const int32_t width = static_cast<int32_t>(size.x);
    const int32_t height = static_cast<int32_t>(size.y);
    if (cx < kZoneFirst || cy < kZoneFirst || cx + width >= kZoneEnd || cy + height >= kZoneEnd) return false;
    for (int32_t col = cx; col < cx + width; ++col) {
        for (int32_t row = cy; row < cy + height; ++row) {
            if (!pathFinder::isWalkable(col, row) || !pathFinder::isFree(col, row)) return false;
        }
    }
    return true;
}

void fillCellsWithObject(const Vec2& corner, int32_t n, GameLuaObject* object) {
    if (!object || object->isEnding()) return;
    forCells(corner, n, [&](int32_t col, int32_t row, int32_t i, int32_t j) {
        if (object->isEnding()) return;
        pathFinder::setObject(col, row, object);
        pathFinder::setFree(col, row, false);
        // Large footprints keep a walkable outer ring; the script decides for the rest.
        const bool ring = i == 0 || j == 0 || i == n - 1 || j == n - 1;
        pathFinder::setWalkable(col, row, n > 2 && ring ? true : object->askScript("isWalkable"));
    });
    // An object that its script ended while it was asked keeps no cell.
    if (object->isEnding()) releaseCellsWithObject(corner, n);
}

void releaseCellsWithObject(const Vec2& corner, int32_t n) {
    forCells(corner, n, [](int32_t col, int32_t row, int32_t, int32_t) {
        pathFinder::setObject(col, row, nullptr);
        pathFinder::setWalkable(col, row, true);
        pathFinder::setFree(col, row, true);
    });
}

void fillCellsWithWeight(const Vec2& corner, int32_t n, int32_t weight, GameLuaObject* object) {
    // The cells would keep an ending object past its end (it is forgotten by the cells before its "destroy").
    if (object && object->isEnding()) return;
    forCells(corner, n, [&](int32_t col, int32_t row, int32_t, int32_t) {
        pathFinder::setObject(col, row, object);
        pathFinder::setFree(col, row, false);
        pathFinder::setWeight(col, row, static_cast<float>(weight));
    });
}

void releaseCellsWithWeight(const Vec2& corner, int32_t n) {
    forCells(corner, n, [](int32_t col, int32_t row, int32_t, int32_t) {
        pathFinder::setObject(col, row, nullptr);
        pathFinder::setFree(col, row, true);
        pathFinder::setWeight(col, row, 0.0f);
    });
}

void fillCellsWithObjectType(const Vec2& corner, int32_t n, int32_t type) {
    forCells(corner, n, [type](int32_t col, int32_t row, int32_t, int32_t) {
        pathFinder::setTypeMark(col, row, static_cast<uint8_t>(type & 0xff));
    });
}

}  // namespace map
