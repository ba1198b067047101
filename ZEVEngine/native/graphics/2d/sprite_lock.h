#pragma once

struct CriticalSection;

// The sprite lock: held while a sprite is taken from or returned to its pool (with its linking into the list)
// and while the list head is read.
namespace sprite_lock {

void init();
void shutdown();
CriticalSection* get();

}  // namespace sprite_lock
