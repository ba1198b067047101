#include "sources/gameplay/update_logic/unit_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/map/map_geometry.h"
#include "sources/gameplay/update_logic/UnitUpdateLogic.h"

namespace unit_grid {

namespace {

constexpr int32_t kSquareCells = 4;
constexpr int32_t kSide = (map::kMapCells + kSquareCells - 1) / kSquareCells;
// The last square holds the units that every search visits.
constexpr int32_t kAnywhere = kSide * kSide;

// Moves of one list place's position refile the unit at that place.
struct PlaceListener final : GamePosition::Listener {
    int32_t index = 0;
    void onMoved(const GamePosition& position) override;
};

struct Place {
    int32_t square;
    int32_t slot;
};

UnitUpdateLogic* gUnits[kMaxUnits];
GamePosition* gPositions[kMaxUnits];
Place gPlaces[kMaxUnits];
PlaceListener gListeners[kMaxUnits];
std::vector<int16_t> gSquares[kAnywhere + 1];
int32_t gCount = 0;
uint64_t gRemovals = 0;
bool gFullScan = false;
// The innermost search in progress.
Scan* gScans = nullptr;

int32_t squareOf(float v) {
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(kSide * kSquareCells)) return kSide - 1;
    return static_cast<int32_t>(v) / kSquareCells;
}

int32_t squareAt(const GamePosition* position) {
    if (!position) return kAnywhere;
    const Vec2& c = position->getCenterPosition();
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return kAnywhere;
    return squareOf(c.y) * kSide + squareOf(c.x);
}

void unfile(int32_t index) {
    std::vector<int16_t>& square = gSquares[gPlaces[index].square];
    const int32_t slot = gPlaces[index].slot;
    square[slot] = square.back();
    gPlaces[square[slot]].slot = slot;
    square.pop_back();
}

void file(int32_t index, int32_t square) {
    gPlaces[index] = {square, static_cast<int32_t>(gSquares[square].size())};
    gSquares[square].push_back(static_cast<int16_t>(index));
}

// Whether the unit of that serial is listed: a unit made later at the same address is another one.
bool contains(const UnitUpdateLogic* unit, uint64_t serial) {
    UnitUpdateLogic** end = gUnits + gCount;
    return std::find(gUnits, end, unit) != end && unit->getSerial() == serial;
}

void PlaceListener::onMoved(const GamePosition& position) {
    if (gScans) gScans->keepList();
    const int32_t square = squareAt(&position);
    if (square == gPlaces[index].square) return;
    unfile(index);
    file(index, square);
}

}  // namespace

bool add(UnitUpdateLogic* unit, GamePosition* position) {
    ZEV_ASSERT(gCount < kMaxUnits);
    if (gCount >= kMaxUnits) return false;
    const int32_t index = gCount++;
    gUnits[index] = unit;
    gPositions[index] = position;
    gListeners[index].index = index;
    file(index, squareAt(position));
    if (position) position->setListener(&gListeners[index]);
    return true;
}

void remove(const UnitUpdateLogic* unit) {
    int32_t index = 0;
    while (index < gCount && gUnits[index] != unit) ++index;
    if (index == gCount) return;
    if (gScans) gScans->keepList();
    unfile(index);
    // A position that a newer logic listens to stays with it.
    if (gPositions[index] && gPositions[index]->getListener() == &gListeners[index])
        gPositions[index]->setListener(nullptr);
    const int32_t last = --gCount;
    ++gRemovals;
    if (index == last) return;
    gUnits[index] = gUnits[last];
    gPositions[index] = gPositions[last];
    gPlaces[index] = gPlaces[last];
    gSquares[gPlaces[index].square][gPlaces[index].slot] = static_cast<int16_t>(index);
    GamePosition* moved = gPositions[index];
    if (moved && moved->getListener() == &gListeners[last]) moved->setListener(&gListeners[index]);
}

int32_t size() { return gCount; }

UnitUpdateLogic* at(int32_t index) { return index >= 0 && index < gCount ? gUnits[index] : nullptr; }

Scan::Scan(const Vec2& centre, float range) : mListCount(gCount), mRemovals(gRemovals), mOuter(gScans) {
    gScans = this;
    const float r = std::fabs(range);
    if (gFullScan || !std::isfinite(r) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
        keepList();
        return;
    }
    // A margin keeps units whose distance rounds onto the range inside the squares searched.
    const float margin = 1.0f + (std::fabs(centre.x) + std::fabs(centre.y) + r) * 1e-5f;
    const int32_t x0 = squareOf(centre.x - r - margin);
    const int32_t x1 = squareOf(centre.x + r + margin);
    const int32_t y0 = squareOf(centre.y - r - margin);
    const int32_t y1 = squareOf(centre.y + r + margin);
    // Generous: the callers' own tests of distance decide.
    const float rangeSquared = r * r * 1.0001f + 1e-4f;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            for (const int16_t index : gSquares[y * kSide + x]) {
                const Vec2 d = gPositions[index]->getCenterPosition() - centre;
                if (d.x * d.x + d.y * d.y > rangeSquared) continue;
                mNearIndices[mNearCount++] = index;
            }
        }
    }
    for (const int16_t index : gSquares[kAnywhere]) mNearIndices[mNearCount++] = index;
    std::sort(mNearIndices, mNearIndices + mNearCount);
    for (int32_t i = 0; i < mNearCount; ++i) mNear[i] = gUnits[mNearIndices[i]];
}

Scan::~Scan() { gScans = mOuter; }

void Scan::keepList() {
    // A kept search's outer searches were kept with it; until then no unit left, so the list's first entries
    // are the list as every open search began with.
    for (Scan* scan = this; scan && !scan->mListKept; scan = scan->mOuter) {
        for (int32_t i = 0; i < scan->mListCount; ++i) {
            scan->mList[i] = gUnits[i];
            scan->mListSerials[i] = gUnits[i]->getSerial();
        }
        scan->mListKept = true;
    }
}

UnitUpdateLogic* Scan::next() {
    if (mListKept && !mWalkingList) {
        // On along the whole list after the last unit visited.
        mWalkingList = true;
        mPos = mPos > 0 ? mNearIndices[mPos - 1] + 1 : 0;
    }
    if (!mWalkingList) return mPos < mNearCount ? mNear[mPos++] : nullptr;
    while (mPos < mListCount) {
        const int32_t pos = mPos++;
        if (gRemovals == mRemovals || contains(mList[pos], mListSerials[pos])) return mList[pos];
    }
    return nullptr;
}

Handle::Handle(UnitUpdateLogic* unit)
    : mUnit(unit), mSerial(unit ? unit->getSerial() : 0), mRemovals(gRemovals) {}

UnitUpdateLogic* Handle::get() const {
    if (!mUnit) return nullptr;
    return gRemovals == mRemovals || contains(mUnit, mSerial) ? mUnit : nullptr;
}

namespace testing {
void setFullScan(bool on) { gFullScan = on; }
}  // namespace testing

}  // namespace unit_grid
