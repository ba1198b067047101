#pragma once

// Coloured debug primitives drawn over the frame.

namespace debugDraw {

void init();
void shutdown();
// Draws the primitives collected during the frame.
void flush();

}  // namespace debugDraw
