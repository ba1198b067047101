#pragma once

// The game's small script tools: time and durations, draw layers, sprites, frame groups, colours, platform and
// file facts, configuration indices, rich-text helpers and object comparison. Four groups, registered in order.
namespace tools_export {

void exportTimeAndSpriteFunctions();
// Empties the frame-group error text, then adds the frame-group and colour functions.
void exportAnimationFunctions();
void exportConfigConstants();
void exportQueryFunctions();

}  // namespace tools_export
