/*
 * Keeps a list of registered teleport zones and answers from it whether a drop lands in a zone,
 * whether a cell still counts as base, and where inside a zone there is room to stand. The list
 * holds bare pointers that each lookup dereferences, so a zone has to be removed before it is
 * destroyed. Zones are tried in the order added, so among overlapping zones the first that
 * qualifies wins. isCanPlaceTeleportHere reads no zone; it scans map cells around a point.
 */
#include "sources/gameplay/map/map_teleport.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

#include "sources/gameplay/border/starbase_border.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/pathfinder/pathFinder.h"

namespace {

std::vector<TeleportZone*> gZones;

float squaredDistance(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    return glm::dot(d, d);
}

float squaredRadius(const TeleportZone* zone) { return zone->getZoneRadius() * zone->getZoneRadius(); }

bool isBlocked(int32_t col, int32_t row) {
    return !map::isCellPassable(Vec2(static_cast<float>(col), static_cast<float>(row)));
}

}  // namespace

namespace map {

void addTeleportZone(TeleportZone* zone) {
    // Null and repeated zones are dropped here, which lets the loops below dereference entries
    // unchecked.
    if (zone && std::find(gZones.begin(), gZones.end(), zone) == gZones.end()) gZones.push_back(zone);
}

void removeTeleportZone(TeleportZone* zone) { std::erase(gZones, zone); }
void clearTeleportZones() { gZones.clear(); }

TeleportZone* findTeleportZone(const Vec2& cell, int32_t units) {
    for (TeleportZone* zone : gZones) {
        // A cell on the rim is outside: radius 5 and an offset of (3, 4) compare 25 < 25. A zone
        // short of capacity is passed over, so a later overlapping one can still answer.
        if (squaredDistance(zone->getZoneCenter(), cell) < squaredRadius(zone) && zone->getZoneCapacityLeft() >= units)
            return zone;
    }
    return nullptr;
}

bool isBaseCell(const Vec2& cell, int32_t units) {
    if (units > 0 && findTeleportZone(cell, units)) return false;
    return starbase_border::isCellInside(cellIndex(cell.x), cellIndex(cell.y));
}

bool findFreeCellInTeleportZone(Vec2& cell) {
    for (const TeleportZone* zone : gZones) {
        const float r2 = squaredRadius(zone);
        const Vec2 centre = zone->getZoneCenter();
        if (squaredDistance(centre, cell) > r2) continue;
        // The extra 1 makes up for the truncated radius: centre 10 and radius 2.5 give k = 3, so
        // columns 7 to 12 are scanned and 8 to 12 can match.
        const int32_t k = static_cast<int32_t>(zone->getZoneRadius()) + 1;
        const int32_t zx = static_cast<int32_t>(centre.x);
        const int32_t zy = static_cast<int32_t>(centre.y);
        for (int32_t col = zx - k; col < zx + k; ++col) {
            for (int32_t row = zy - k; row < zy + k; ++row) {
                const Vec2 candidate(static_cast<float>(col), static_cast<float>(row));
                // The rim counts here, unlike in findTeleportZone. The first match in scan order
                // is taken, not the nearest to the argument.
                if (squaredDistance(centre, candidate) <= r2 && isCellPassable(candidate)) {
                    cell = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

bool isCanPlaceTeleportHere(const Vec2& point, float r) {
    const int32_t last = kMapCells - 1;
    const int32_t gx = std::clamp(cellIndex(point.x - r * 0.5f), 0, last);
    const int32_t gy = std::clamp(cellIndex(point.y - r * 0.5f), 0, last);
    // A radius past the grid scans the grid (and one that is no number nothing).
    const int32_t span = r < kMapCells ? 2 * cellIndex(r) : 2 * kMapCells;
    const int32_t columns = std::min(span, last - gx);
    const int32_t rows = std::min(span, last - gy);
    bool freeSeen = false;
    bool blockedSeen = false;
    for (int32_t col = gx; col < gx + columns; ++col) {
        for (int32_t row = gy; row < gy + rows; ++row) {
            const Vec2 cell(static_cast<float>(col), static_cast<float>(row));
            // Negated so that a NaN distance or radius skips the cell.
            if (!(squaredDistance(point, cell) < r * r)) continue;
            if (!isBlocked(col, row))
                freeSeen = true;
            else if (starbase_border::isCellInside(col, row))
                blockedSeen = true;
            // The two flags may come from different cells; a blocked cell outside the border sets
            // neither.
            if (freeSeen && blockedSeen) return true;
        }
    }
    return false;
}

}  // namespace map
