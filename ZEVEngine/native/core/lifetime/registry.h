#pragma once

#include <cstddef>

// The objects scripts can end that are live now, for tools that walk them (the chaos fault search). Main thread
// only.
namespace lifetime {

// How many live objects there are.
size_t liveCount();
// The kind of the live object at the index ("sprite", "building", ...); nullptr outside the list.
const char* liveKindAt(size_t index);
// Ends the live object at the index as its own end verb does; false outside the list or when it had ended.
bool endLiveAt(size_t index);

}  // namespace lifetime
