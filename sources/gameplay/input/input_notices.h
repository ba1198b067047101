#pragma once

// The refusal flags and the aim flag that the touch handling and the drops share: each notice is given once
// until its flag is cleared.
namespace input_manager::notices {

// A wrong-place or wrong-state notice since the last successful drop or touch-down.
extern bool gWrongNotified;
// The empty-groups notice during this hold.
extern bool gEmptyNotified;
// The empty-technology-groups notice during this hold.
extern bool gTechEmptyNotified;
// A technology use was started and waits for the touch to end.
extern bool gTechAiming;

// Calls the script notice unless the flag is set, then sets it.
void once(bool& flag, const char* notice);

}  // namespace input_manager::notices
