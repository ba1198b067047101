#pragma once

#include <cstdint>
#include <initializer_list>

#include "ZEVEngine/native/core/lifetime/registry.h"

// Lifetime of what scripts can end.
//
// Anything a script can end (a building, a process, a scene object, a page, a sprite...) ends once, in two steps:
//   1. Its end verb ends it at once: it leaves every list, grid and index, every handle on it (script handles,
//      TrackedRef) answers gone, it leaves the registry (registry.h) and it gets no more calls. Ending it again
//      does nothing.
//   2. Its memory waits in the graveyard (graveyard.h) and is freed at the next sweep, which runs where no engine
//      frame holds it: after the frame's update and between start-up and shutdown steps. So a script may end an
//      object from any callback while C++ frames below still hold it.
// Objects outside pools derive from LiveObject; a pooled object ends by retiring its slot (tools/pool.h), and its
// class names its pool with ZEV_POOLED_CLASS (pooled.h).
// A teardown ends from the top down: what holds an object (a battle on its base) ends before it.
// An operation whose steps reach the scripts runs them through runWhileStands (steps.h), which stops once its
// object or base ended; a walk over a list goes through forEachStanding (walk.h), which skips what ended.
// Main thread only.
namespace lifetime {

// Shared by a live object and the handles taken on it; the last of them frees it.
struct LiveCell {
    uint32_t holders = 0;  // the object (while the cell is its current one) and every handle
    bool alive = true;
};

// Drops one holder of a cell; frees it with the last.
void releaseCell(LiveCell* cell);

// Base of an object outside any pool that scripts can end or reach. Its handles are taken through cells: when it
// ends, is destroyed or revokes them, each resolves to null.
class LiveObject : public Registered {
public:
    LiveObject() = default;
    // A copy is another object, with handles of its own; assignment keeps the target's handles.
    LiveObject(const LiveObject& other) : Registered(other) {}
    LiveObject& operator=(const LiveObject&) { return *this; }
    ~LiveObject() { revokeHandles(); }

    // Step 1 of the end, for handles: every handle answers gone, later ones are refused and the object leaves
    // the registry, for good. False when it had ended already, so that an end runs once whatever calls it again.
    bool endLife();
    bool hasEnded() const { return mEnded; }

    // Ends every handle taken so far (the object is kept for reuse as another); later ones get a cell of their own.
    void revokeHandles();
    // The cell for one more handle, counted as its holder; null when it cannot be made or the object has ended.
    LiveCell* acquireCell();

private:
    LiveCell* mCell = nullptr;
    bool mEnded = false;
};

// True while each of them stands; a null one counts as gone.
inline bool allStand(std::initializer_list<const LiveObject*> stands) {
    for (const LiveObject* object : stands)
        if (!object || object->hasEnded()) return false;
    return true;
}

}  // namespace lifetime
