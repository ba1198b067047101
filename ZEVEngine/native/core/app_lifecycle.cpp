#include "ZEVEngine/native/core/app_lifecycle.h"

#include <atomic>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/task.h"

namespace {

CriticalSection* gLock = nullptr;
bool gInitialLoadingComplete = false;
bool gActive = true;
bool gInBackground = false;

// Out-of-memory reports raised on worker threads, waiting for the main thread's next update.
std::atomic<int32_t> gPendingOutOfMemory{0};

void setFlag(bool& flag, bool value) {
    CriticalSectionLock lock(gLock);
    flag = value;
}

bool getFlag(const bool& flag) {
    CriticalSectionLock lock(gLock);
    return flag;
}

}  // namespace

namespace app {

bool isInitialLoadingComplete() { return getFlag(gInitialLoadingComplete); }

bool isActive() { return getFlag(gActive); }

bool isInBackground() { return getFlag(gInBackground); }

void onOutOfMemory() {
    // Its handlers touch the scripts and the user interface, which live on the main thread.
    if (!task::isMainThread()) {
        ++gPendingOutOfMemory;
        return;
    }
    event::fire(EVENT_OUT_OF_MEMORY, nullptr);
}

}  // namespace app

namespace app::lifecycle {

void reset() {
    setFlag(gInitialLoadingComplete, false);
    setFlag(gActive, true);
    setFlag(gInBackground, false);
}

void createLock() { gLock = createCriticalSection(); }

void destroyLock() {
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

void setInitialLoadingComplete(bool complete) { setFlag(gInitialLoadingComplete, complete); }

void setActive(bool active) { setFlag(gActive, active); }

void setInBackground(bool inBackground) { setFlag(gInBackground, inBackground); }

void deliverPendingOutOfMemory() {
    for (int32_t n = gPendingOutOfMemory.exchange(0); n > 0; --n) event::fire(EVENT_OUT_OF_MEMORY, nullptr);
}

}  // namespace app::lifecycle
