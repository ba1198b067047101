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

// False when the grid is full.
bool add(UnitUpdateLogic* unit, GamePosition* position);
void remove(const UnitUpdateLogic* unit);
int32_t size();
UnitUpdateLogic* at(int32_t index);

// A listed unit held across script calls, which may end units and make new ones at their addresses: taken
// before the call and resolved after it.
class Handle {
public:
    Handle() = default;
    explicit Handle(UnitUpdateLogic* unit);

    // The unit while it is still listed; null once it left.
    UnitUpdateLogic* get() const;

private:
    UnitUpdateLogic* mUnit = nullptr;
    uint64_t mSerial = 0;
    uint64_t mRemovals = 0;
};

// One search near a point, visiting what a walk over the list as it stood at the start visits: the units whose
// centres lie within the range (a superset of any test of distance at most the range), in list order, skipping
// units removed meanwhile (a unit made later at a removed one's address is not visited). Once a unit moves or
// leaves during the search, the rest of that list is walked whole. A range or point that is not finite walks the
// whole list.
class Scan {
public:
    Scan(const Vec2& centre, float range);
    ~Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    // The next unit to visit; null at the end.
    UnitUpdateLogic* next();
    // Keeps the list as it stands now for the rest of the search.
    void keepList();

private:
    UnitUpdateLogic* mNear[kMaxUnits];
    int16_t mNearIndices[kMaxUnits];
    int32_t mNearCount = 0;
    UnitUpdateLogic* mList[kMaxUnits];
    uint64_t mListSerials[kMaxUnits];
    int32_t mListCount;
    int32_t mPos = 0;
    bool mListKept = false;
    bool mWalkingList = false;
    uint64_t mRemovals;
    Scan* mOuter;
};

template <class F>
void forEachNear(const Vec2& centre, float range, F&& fn) {
    Scan scan(centre, range);
    while (UnitUpdateLogic* unit = scan.next()) fn(unit);
}

namespace testing {
// Every search takes the whole list, as the reference the grid is compared with.
void setFullScan(bool on);
}  // namespace testing

}  // namespace unit_grid
