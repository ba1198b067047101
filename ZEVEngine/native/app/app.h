#pragma once

#include <cstdint>

// The start-up parameter block that the platform shell fills and app::init copies.
struct EngineInitParams {
    char dataPath[256];
    char documentsPath[256];
    char publicDocumentsPath[256];
    char persistentStoragePath[256];
    char cachePath[256];
    char localPath[256];
    char deviceId[64];
    char advertisingId[64];
    char secondaryDeviceId[64];
    char mainArchivePath[256];
    char patchArchivePath[256];
    int32_t renderApi;
    float contentScale;
    float spareScale;
    float inputScale;
};

// Writes the defaults: every text empty, renderApi -1, the three scales 1.0.
void setDefaultInitParams(EngineInitParams& params);

namespace app {

// One frame: the update queues with the seconds since the last update (main thread).
void update(float seconds);

// Posts EVENT_OUT_OF_MEMORY; raised on a worker thread, it is delivered by the main thread's next app::update.
void onOutOfMemory();

// The module's copy of the start-up parameters; readers treat it as read-only.
const EngineInitParams* getInitParams();

// The application is active (in front and taking input); true until the platform says otherwise.
bool isActive();
// The application has entered the background and not come back yet.
bool isInBackground();
// True once the initial loading has completed.
bool isInitialLoadingComplete();

}  // namespace app

#ifdef ZEV_TEST_HOOKS
namespace app::testing {

// Test builds only: replaces the module's copy of the start-up parameters without starting the engine.
void setInitParams(const EngineInitParams& params);
void setActivity(bool active, bool inBackground);
// Test builds only: marks the initial loading as complete or not.
void setInitialLoadingComplete(bool complete);

}  // namespace app::testing
#endif
