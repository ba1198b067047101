#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"

class GamePosition;
class UnitUpdateLogic;

// The listed units filed by square of the map for radius searches. The grid keeps the units in the order of the
// unit list (appended last; a removed unit's place taken by the last one), so a search visits the units near a
// point in the order a walk over the whole list would, and follows every move of their positions. Units outside
// the map are filed in the nearest edge square; units without a position or with a centre that is not finite
// are visited by every search.
namespace unit_grid {

constexpr int32_t kMaxUnits = 1024;

// The units of one search, in list order.
struct Near {
    UnitUpdateLogic* units[kMaxUnits];
    int32_t count = 0;
};

// False when the grid is full.
bool add(UnitUpdateLogic* unit, GamePosition* position);
void remove(const UnitUpdateLogic* unit);
int32_t size();
UnitUpdateLogic* at(int32_t index);

// The units whose centres lie within `range` of the point by the positions now (a superset of any test of
// distance at most `range`), in list order. A range or point that is not finite takes every unit.
void gather(const Vec2& centre, float range, Near& near);
// Grows with every removal.
uint64_t removals();
bool contains(const UnitUpdateLogic* unit);

// Calls fn for the units gathered near the point that are still filed when their turn comes.
template <class F>
void forEachNear(const Vec2& centre, float range, F&& fn) {
    Near near;
    gather(centre, range, near);
    const uint64_t before = removals();
    for (int32_t i = 0; i < near.count; ++i) {
        if (removals() != before && !contains(near.units[i])) continue;
        fn(near.units[i]);
    }
}

namespace testing {
// Every search takes the whole list, as the reference the grid is compared with.
void setFullScan(bool on);
}  // namespace testing

}  // namespace unit_grid
