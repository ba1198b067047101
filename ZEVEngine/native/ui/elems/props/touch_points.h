#pragma once

#include <cmath>

#include "ZEVEngine/native/core/touch_event.h"

// Helpers of the properties that follow one finger across touch records.
namespace touch_points {

// The number of changed points a record really holds.
inline int32_t changedCount(const TouchEvent& touch) {
    return touch.numChanged < 0 ? 0 : (touch.numChanged > TouchEvent::kMaxPoints ? TouchEvent::kMaxPoints : touch.numChanged);
}

// Within one unit on both axes: the same finger as last seen.
inline bool near(const TouchEvent::Point& a, const TouchEvent::Point& b) {
    return std::fabs(a.x - b.x) <= 1.0f && std::fabs(a.y - b.y) <= 1.0f;
}

}  // namespace touch_points
