#pragma once

#include "ZEVEngine/native/core/touch_event.h"

// The touches on the screen as the shell reports them, and the sequence that a change of what they act on (a new
// scene, a button that acted) cuts off: once dropped, the rest of it, with any touch that joins it, is not posted
// until every finger is up. A touch that begins within the double-tap interval and radius of the touch that made
// the change (the start-up parameters' doubleTapSeconds and doubleTapRadius) is the second tap of a double tap: it
// is dropped the same way. Main thread only.
namespace touch_sequence {

// Drops the touches now down until they end, and a touch that begins as the second tap of the last one begun.
void dropCurrent();
// Follows the record; false when it belongs to a dropped sequence. Wheel and key records always pass.
bool admit(const TouchEvent& touch);
// Forgets the touches down and the last tap (the engine's shutdown).
void reset();

}  // namespace touch_sequence
