/*
 * Adds and removes the renderer's clip rectangles for elements; the caller keeps the id between
 * the two calls.
 */
#include "ZEVEngine/native/ui/elems/props/ui_clip.h"

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"

namespace ui_clip {

int32_t add(const UIElement* elem, int32_t depth) {
    Render* render = render::getRender();
    if (!render || !elem) return -1;
    const int32_t layer = elem->getGlobalLayer();
    const Vec2 corner = elem->getGlobalPositionLT();
    const Vec2 size = elem->getSize();
    return render->addClipRect(layer, layer + depth, corner.x, corner.y, size.x, size.y, elem->inScreenSpace());
}

void remove(int32_t& id) {
    if (id < 0) return;
    if (Render* render = render::getRender()) render->removeClipRect(id);
    // The id is cleared even when there is no renderer any more, so a second call does nothing.
    id = -1;
}

}  // namespace ui_clip
