/*
 * Owns the one critical section for sprites; a repeated init keeps it, and get returns null before
 * init and after shutdown.
 */
#include "ZEVEngine/native/graphics/2d/sprite_lock.h"

#include "ZEVEngine/native/core/task.h"

namespace {

CriticalSection* gLock = nullptr;

}  // namespace

namespace sprite_lock {

void init() {
    if (!gLock) gLock = createCriticalSection();
}

void shutdown() {
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

CriticalSection* get() { return gLock; }

}  // namespace sprite_lock
