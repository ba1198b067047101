#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

// An active teleport of a battle: inside its radius attacking units may be dropped outside the base border
// while it has capacity left. The teleport technology implements it.
class TeleportZone {
public:
    virtual Vec2 getZoneCenter() const = 0;
    virtual float getZoneRadius() const = 0;
    virtual int32_t getZoneCapacityLeft() const = 0;
    // Units dropped through the zone.
    virtual void useZone(int32_t units) = 0;

protected:
    ~TeleportZone() = default;
};

namespace map {

// The zones in the order added; each keeps its own radius. Not owned.
void addTeleportZone(TeleportZone* zone);
void removeTeleportZone(TeleportZone* zone);
void clearTeleportZones();
// The first zone whose radius holds the cell (strictly) with at least `units` capacity left; null for none.
TeleportZone* findTeleportZone(const Vec2& cell, int32_t units);
// For units > 0 a matching teleport zone makes the cell no base cell; otherwise the base border decides.
bool isBaseCell(const Vec2& cell, int32_t units);
// The first passable cell inside a zone that holds the cell; replaces the argument.
bool findFreeCellInTeleportZone(Vec2& cell);
// Around the point within r: both a passable cell and a blocked cell inside the base border.
bool isCanPlaceTeleportHere(const Vec2& point, float r);

}  // namespace map
