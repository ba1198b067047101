#pragma once

#include <cstddef>

// Step 2 of an end (lifetime.h): an ended object's memory is buried here and freed by the next sweep, which runs
// where no engine frame can still hold it: after each frame's update and after each shutdown step. So a script may
// end any object from any callback while C++ frames below the callback still hold it. Main thread only.
namespace graveyard {

using FreeFunction = void (*)(void* object);

// Takes an ended object; `free` releases it at the next sweep. Burying the same object twice is refused
// (logged) and frees it once.
void bury(void* object, FreeFunction free);

// Buries an object made with new.
template <class T>
void bury(T* object) {
    bury(static_cast<void*>(object), [](void* p) { delete static_cast<T*>(p); });
}

// Frees everything buried, including what those frees bury in turn. Called only where no engine frame holds
// an ended object: the end of the frame's update, between shutdown steps, and test teardown.
void sweep();

// How many objects wait for the next sweep.
size_t buried();

}  // namespace graveyard
