/*
 * Answers attack questions about buildings and walls from the grid and from the objects' position
 * and size. buildingInRange chains the helpers: it picks the building's nearest blocked or wall
 * cell, tests the line to it for other walls, then compares the distance with the range. In the
 * cell tests a weight above 1 means a wall, while a cell outside the grid counts as blocked with
 * weight 1. findClosestWallOnAttackLines goes by the objects' script answers instead of weights.
 */
#include <glm/geometric.hpp>

#include "sources/gameplay/map/GameLuaObject.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/pathfinder/pathFinder_grid.h"

namespace pathFinder {
namespace {

// Cells a wall check walks at most: far more than the grid's diagonal.
constexpr float kMaxLineCells = 65536.0f;

bool isBlockedOrWall(int32_t col, int32_t row) { return !isWalkable(col, row) || detail::weightAt(col, row) > 1.0f; }

}  // namespace

bool isCellAttackable(int32_t col, int32_t row) {
    return getObjectAt(col, row) != nullptr && isBlockedOrWall(col, row);
}

Vec2 getClosestBuildingPointToTarget(const GameLuaObject* object, const Vec2& point) {
    if (!object) return Vec2(0.0f);
    const Vec2 corner = object->getPosition();
    const int32_t firstCol = static_cast<int32_t>(corner.x);
    const int32_t firstRow = static_cast<int32_t>(corner.y);
    const int32_t size = object->getSize();
    Vec2 best(0.0f);
    float bestDistance = -1.0f;
    for (int32_t row = firstRow; row < firstRow + size; ++row) {
        for (int32_t col = firstCol; col < firstCol + size; ++col) {
            if (!isBlockedOrWall(col, row)) continue;
            const Vec2 cell(static_cast<float>(col), static_cast<float>(row));
            const float distance = glm::length(cell - point);
            // A negative distance means nothing found yet. The strict comparison keeps the earlier
            // cell on a tie, in row order.
            if (bestDistance < 0.0f || distance < bestDistance) {
                bestDistance = distance;
                best = cell;
            }
        }
    }
    return best;
}

bool isWallOnLine(const Vec2& a, const Vec2& b, const GameLuaObject* ignored) {
    // A line far longer than the grid (or between points that are no numbers) has no walls to meet.
    const float length = glm::length(b - a);
    // Negated so that a NaN length leaves here too, before the cast to an integer.
    if (!(length < kMaxLineCells)) return false;
    const auto n = static_cast<int32_t>(length);
    for (int32_t i = 0; i < n; ++i) {
        // From (0, 0) to (3, 4) n is 5, so samples fall at fifths of the line and stop at (2.4,
        // 3.2), short of b. A line shorter than one cell has n = 0 and takes no sample, so nothing
        // divides by zero.
        const Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
        const int32_t col = map::cellIndex(p.x);
        const int32_t row = map::cellIndex(p.y);
        if (detail::weightAt(col, row) > 1.0f && getObjectAt(col, row) != ignored) return true;
    }
    return false;
}

bool buildingInRange(const GameLuaObject* object, const Vec2& point, bool skipLineCheck, float range) {
    if (!object) return false;
    const Vec2 closest = getClosestBuildingPointToTarget(object, point);
    // The building itself is passed as the ignored object, so its own wall cells don't block the
    // shot.
    if (!skipLineCheck && isWallOnLine(point, closest, object)) return false;
    return glm::length(closest - point) <= range;
}

int32_t findClosestWallOnAttackLines(const Vec2& point, bool minusY, bool plusY, bool minusX, bool plusX) {
    if (!isInited()) return -1;
    const int32_t x = map::cellIndex(point.x);
    const int32_t y = map::cellIndex(point.y);
    struct Direction {
        bool enabled;
        int32_t dx;
        int32_t dy;
    };
    // The order settles ties: at equal distance the direction listed first keeps its wall.
    const Direction directions[4] = {{plusX, 1, 0}, {minusX, -1, 0}, {plusY, 0, 1}, {minusY, 0, -1}};
    int32_t bestDistance = 2 * getColumns();
    int32_t bestRef = -1;
    for (const Direction& d : directions) {
        if (!d.enabled) continue;
        const GameLuaObject* notWall = nullptr;  // the last object that answered it is no wall
        // Step 0 is the point's own cell. A point outside the grid ends each direction at once.
        for (int32_t step = 0; isInGrid(x + d.dx * step, y + d.dy * step); ++step) {
            GameLuaObject* object = getObjectAt(x + d.dx * step, y + d.dy * step);
            // Skipping the remembered object spares a script call for each further cell of a wide
            // building.
            if (!object || object == notWall) continue;
            if (!object->askScript("isWall")) {
                notWall = object;
                continue;
            }
            if (step < bestDistance) {
                bestDistance = step;
                bestRef = object->getLuaObj();
            }
            // The first wall met is the nearest in this direction, so the rest of the line can't
            // improve on it.
            break;
        }
    }
    return bestRef;
}

}  // namespace pathFinder
