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
    // The platform's double tap: the second tap begins within this many seconds and points of the first.
    float doubleTapSeconds;
    float doubleTapRadius;
};

// Writes the defaults: every text empty, renderApi -1, the three scales 1.0, a double tap within 0.5 s and 32 points.
void setDefaultInitParams(EngineInitParams& params);

namespace app {

// The engine's copy of the start-up parameters (the defaults before init); readers treat it as read-only.
const EngineInitParams* getInitParams();
// Replaces the engine's copy; every text is forced to end in a zero. Called by app::init.
void storeInitParams(const EngineInitParams& params);

}  // namespace app
