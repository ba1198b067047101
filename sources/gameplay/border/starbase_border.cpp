#include "sources/gameplay/border/starbase_border.h"

#include <bitset>

#include "sources/gameplay/map/map_geometry.h"

namespace {

bool gInited = false;
std::bitset<map::kMapCells * map::kMapCells> gInside;

bool inMap(int32_t col, int32_t row) { return col >= 0 && row >= 0 && col < map::kMapCells && row < map::kMapCells; }

}  // namespace

namespace starbase_border {

void init() { gInited = true; }
void shutdown() {
    gInited = false;
    gInside.reset();
}
bool isInited() { return gInited; }

bool isCellInside(int32_t col, int32_t row) { return inMap(col, row) && gInside.test(col + row * map::kMapCells); }

void setCellInside(int32_t col, int32_t row, bool inside) {
    if (inMap(col, row)) gInside.set(col + row * map::kMapCells, inside);
}

}  // namespace starbase_border
