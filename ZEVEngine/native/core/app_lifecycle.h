#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"

// The application's lifecycle as every engine module reads it: the application queue, the active and background
// state, the end of the initial loading and the out-of-memory report. app keeps it current from start-up on.
namespace app {

// Update queue 0 as start-up creates it; rigs that start the core modules alone create the same.
constexpr int32_t kAppQueue = 0;
inline constexpr vary::VaryQueueDesc kAppQueueDesc{24, 0.01f, 0.05f, "ENGINE_VARY_APP_QUEUE"};

bool isInitialLoadingComplete();
// The application is active (in front and taking input); true until the platform says otherwise.
bool isActive();
// The application has entered the background and not come back yet.
bool isInBackground();

// Posts EVENT_OUT_OF_MEMORY; raised on a worker thread, it is delivered by the main thread's next app::update.
void onOutOfMemory();

}  // namespace app

// Written by app only.
namespace app::lifecycle {

// The state before start-up: active, in front, the initial loading not complete.
void reset();
// The lock the state is read and written under; without it the state is read as it stands.
void createLock();
void destroyLock();

void setInitialLoadingComplete(bool complete);
void setActive(bool active);
void setInBackground(bool inBackground);

// Posts the out-of-memory reports raised on worker threads since the last call. Main thread.
void deliverPendingOutOfMemory();

}  // namespace app::lifecycle
