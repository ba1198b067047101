/*
 * Copies touch positions, current and previous, into the fixed arrays of an engine TouchEvent,
 * dropping touches beyond its capacity.
 */
#include "ZEVEngine/ios/app/touch_input.h"

#include <cstring>

namespace host {

namespace {

int32_t fill(const TouchSet& touches, TouchEvent::Point* points, TouchEvent::Point* previous) {
    int32_t count = 0;
    for (const UITouch& touch : touches) {
        if (count == TouchEvent::kMaxPoints) break;
        points[count] = {touch.x, touch.y};
        previous[count] = {touch.previousX, touch.previousY};
        ++count;
    }
    return count;
}

}  // namespace

void convertTouches(const TouchSet& touches, TouchEvent& event) {
    // This wipes the whole record, including the touches on the screen, so convertAllTouches has
    // to come after this call.
    std::memset(&event, 0, sizeof(event));
    event.numChanged = fill(touches, event.changedPoints, event.changedPrevPoints);
}

void convertAllTouches(const TouchSet& touches, TouchEvent& event) {
    event.numAll = 0;
    event.numAll = fill(touches, event.allPoints, event.allPrevPoints);
}

}  // namespace host
