#pragma once

#include <cstdint>

class UIElement;

// Clip rectangles of the renderer over an element: from its global layer to depth layers above, over its
// rectangle. Shared by the clip property and the scroller.
namespace ui_clip {

// The renderer's id, -1 when its table is full or there is no renderer.
int32_t add(const UIElement* elem, int32_t depth);
// Removes the rectangle of a held id and clears it; -1 is ignored.
void remove(int32_t& id);

}  // namespace ui_clip
