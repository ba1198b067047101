#pragma once

// What must hold after every step of the chaos target, whatever was ended where: nothing waits in the graveyard
// after a frame's sweep; the loaded base's counts and lists agree with their objects, none of which has ended; no
// payment left a resource or the crystals below zero, and every operation that paid closed with its payment
// completed on the wire or given back (the payments journal); no action queued after an object left the base names
// it, however it left; and no script failed (a "Lua error" alert, or an error of a chunk the target runs). A broken
// one is a finding: the process aborts naming it.

#include <cstdint>
#include <vector>

namespace chaos {

// Starts afresh for the next input.
void resetInvariants();
// The UIDs of the loaded base's buildings, garbage and decorations, in order; none without a base.
std::vector<int32_t> baseObjectUids();
// The object of the UID has left the loaded base: from now on no action may name it.
void noteLeftBase(int32_t uid);
// Checks everything after the step (which ended with a frame).
void checkInvariants(const char* step);

}  // namespace chaos
