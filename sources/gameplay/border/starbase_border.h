#pragma once

// The glowing border around the base's occupied cells.
namespace starbase_border {

void init();
void shutdown();
bool isInited();

}  // namespace starbase_border
