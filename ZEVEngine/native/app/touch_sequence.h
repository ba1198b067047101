#pragma once

#include "ZEVEngine/native/core/touch_event.h"

// The touches on the screen as the shell reports them, and the sequence that a change of what they act on (a new
// scene) cuts off: once dropped, the rest of it, with any touch that joins it, is not posted until every finger is
// up. Main thread only.
namespace touch_sequence {

// Drops the touches now down until they end; nothing when none is down.
void dropCurrent();
// Follows the record; false when it belongs to a dropped sequence. Wheel and key records always pass.
bool admit(const TouchEvent& touch);
// Forgets the touches down (the engine's shutdown).
void reset();

}  // namespace touch_sequence
