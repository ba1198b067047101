#include "ZEVEngine/native/app/touch_sequence.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t gTouchesDown = 0;
bool gDropping = false;

}  // namespace

namespace touch_sequence {

void dropCurrent() {
    if (gTouchesDown > 0) gDropping = true;
}

bool admit(const TouchEvent& touch) {
    if (touch.kind != TouchEvent::kBegan && touch.kind != TouchEvent::kMoved && touch.kind != TouchEvent::kEnded)
        return true;
    const bool dropped = gDropping;
    // The touches on the screen still hold the ones that end with this record.
    gTouchesDown = touch.kind == TouchEvent::kEnded ? std::max(0, touch.numAll - touch.numChanged) : touch.numAll;
    if (gTouchesDown == 0) gDropping = false;
    return !dropped;
}

void reset() {
    gTouchesDown = 0;
    gDropping = false;
}

}  // namespace touch_sequence
