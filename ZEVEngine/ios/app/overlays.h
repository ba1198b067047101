#pragma once

#include <cstdint>
#include <vector>

class ZEVView;

namespace host {

// What the platform shows above the engine's frame in the window: the launch image with its loading caption, the
// text field (with its toolbar when attached to the keyboard) and the alerts. Draws them over the frame (RGBA8,
// rows from the top, the view's size).
void drawOverlays(const ZEVView& view, std::vector<uint8_t>& frame, int32_t width, int32_t height);

}  // namespace host
