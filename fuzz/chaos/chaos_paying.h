#pragma once

// The chaos target's paying step: a call of a script row that pays, grants, finishes or gives back, made as the
// scripts make it, and what it queued sent, as a panel's button does.

#include <cstdint>

namespace chaos {

// The paying row `call` chooses (modulo their number) on the object `which` chooses, with arguments from `which`.
// A building's row its kind lacks is skipped; any other row missing from the exports is a finding.
void pay(uint8_t which, uint8_t call);

}  // namespace chaos
