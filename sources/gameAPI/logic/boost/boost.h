#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "sources/gameAPI/logic/buildings/Building.h"

// The paid mine boost of the "production_boosts" document, per mine type and level.
namespace gameAPI::boost {

// The level's entry; none (asserted) when missing.
plist::Elem getLevelInfo(Building::BuildingType type, int32_t level);
int32_t getCrystalCost(Building::BuildingType type, int32_t level);
// Seconds.
int32_t getTime(Building::BuildingType type, int32_t level);
// The production coefficient while boosting; a fractional value is truncated.
int32_t getCoef(Building::BuildingType type, int32_t level);
// A boost costs crystals and lasts.
bool isAvailable(Building::BuildingType type, int32_t level);

}  // namespace gameAPI::boost
