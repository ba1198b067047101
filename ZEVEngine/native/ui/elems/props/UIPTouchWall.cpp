/*
 * Claims a touch when one of its changed points lies in the element's touch rectangle, unless the
 * wall is disabled.
 */
#include "ZEVEngine/native/ui/elems/props/UIPTouchWall.h"

#include <algorithm>

#include "ZEVEngine/native/ui/elems/UIElement.h"

bool UIPTouchWall::onTouch(const TouchEvent& touch) {
    if (mDisabled || touch.numChanged <= 0) return false;
    const UIRect rect = touchRect();
    for (int32_t i = 0; i < std::min(touch.numChanged, TouchEvent::kMaxPoints); ++i)
        if (rect.contains(touch.changedPoints[i])) return true;
    return false;
}
