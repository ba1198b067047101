#pragma once

#include <cstdint>

// The glowing border around the base's occupied cells.
namespace starbase_border {

void init();
void shutdown();
bool isInited();

// The border's mask of map cells inside the base; cells outside the map are never inside.
bool isCellInside(int32_t col, int32_t row);
void setCellInside(int32_t col, int32_t row, bool inside);

}  // namespace starbase_border
