#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace map {
namespace {

// Calls fn(col, row, index of the cell's column, index of its row) over the n x n cells, columns outer.
template <class Fn>
void forCells(const Vec2& corner, int32_t n, Fn fn) {
    const int32_t firstCol = static_cast<int32_t>(corner.x);
    const int32_t firstRow = static_cast<int32_t>(corner.y);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) fn(firstCol + i, firstRow + j, i, j);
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
    if (!object || object->isEnded()) return;
    forCells(corner, n, [&](int32_t col, int32_t row, int32_t i, int32_t j) {
        if (object->isEnded()) return;
        pathFinder::setObject(col, row, object);
        pathFinder::setFree(col, row, false);
        // Large footprints keep a walkable outer ring; the script decides for the rest.
        const bool ring = i == 0 || j == 0 || i == n - 1 || j == n - 1;
        pathFinder::setWalkable(col, row, n > 2 && ring ? true : object->askScript("isWalkable"));
    });
    // An object that its script ended while it was asked keeps no cell.
    if (object->isEnded()) releaseCellsWithObject(corner, n);
}

void releaseCellsWithObject(const Vec2& corner, int32_t n) {
    forCells(corner, n, [](int32_t col, int32_t row, int32_t, int32_t) {
        pathFinder::setObject(col, row, nullptr);
        pathFinder::setWalkable(col, row, true);
        pathFinder::setFree(col, row, true);
    });
}

void fillCellsWithWeight(const Vec2& corner, int32_t n, int32_t weight, GameLuaObject* object) {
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
