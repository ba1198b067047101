#include "ZEVEngine/native/app/touch_sequence.h"

#include <algorithm>
#include <cstdint>

#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

struct Tap {
    uint64_t ticks = 0;
    TouchEvent::Point point{0.0f, 0.0f};
};

int32_t gTouchesDown = 0;
bool gDropping = false;
// The touch that began the sequence now down or last ended.
bool gHasLastTap = false;
Tap gLastTap;
// A change was made by the last tap: a tap that follows it as a double tap is dropped.
bool gDropSecondTap = false;

bool isSecondTap(const Tap& tap) {
    if (!gHasLastTap || !gDropSecondTap) return false;
    const EngineInitParams& params = *app::getInitParams();
    const float dx = tap.point.x - gLastTap.point.x;
    const float dy = tap.point.y - gLastTap.point.y;
    return zev_time::getTicksDiffMs(gLastTap.ticks, tap.ticks) <= params.doubleTapSeconds * 1000.0 &&
           dx * dx + dy * dy <= params.doubleTapRadius * params.doubleTapRadius;
}

}  // namespace

namespace touch_sequence {

void dropCurrent() {
    if (gTouchesDown > 0) gDropping = true;
    gDropSecondTap = true;
}

bool admit(const TouchEvent& touch) {
    if (touch.kind != TouchEvent::kBegan && touch.kind != TouchEvent::kMoved && touch.kind != TouchEvent::kEnded)
        return true;
    if (touch.kind == TouchEvent::kBegan && gTouchesDown == 0 && touch.numChanged > 0) {
        const Tap tap{zev_time::getTicks(), touch.changedPoints[0]};
        // A dropped second tap carries the drop on to a third one.
        if (isSecondTap(tap)) {
            gDropping = true;
        } else {
            gDropSecondTap = false;
        }
        gHasLastTap = true;
        gLastTap = tap;
    }
    const bool dropped = gDropping;
    // The touches on the screen still hold the ones that end with this record.
    gTouchesDown = touch.kind == TouchEvent::kEnded ? std::max(0, touch.numAll - touch.numChanged) : touch.numAll;
    if (gTouchesDown == 0) gDropping = false;
    return !dropped;
}

void reset() {
    gTouchesDown = 0;
    gDropping = false;
    gHasLastTap = false;
    gLastTap = {};
    gDropSecondTap = false;
}

}  // namespace touch_sequence
