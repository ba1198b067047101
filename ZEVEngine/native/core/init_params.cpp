/*
 * Keeps one block of start-up parameters for the whole process: it holds the defaults from static
 * initialisation until storeInitParams overwrites it in place, so a pointer from getInitParams
 * stays good and shows the new values.
 */
#include "ZEVEngine/native/core/init_params.h"

#include <cstddef>
#include <cstring>

namespace {

EngineInitParams makeDefaults() {
    EngineInitParams params;
    setDefaultInitParams(params);
    return params;
}

EngineInitParams gInitParams = makeDefaults();

template <size_t N>
void terminate(char (&text)[N]) {
    // N is deduced from each array, so a 64-byte text is cut at index 63 and a 256-byte one at
    // 255.
    text[N - 1] = '\0';
}

}  // namespace

void setDefaultInitParams(EngineInitParams& params) {
    // Must come first: it would wipe the values set below.
    std::memset(&params, 0, sizeof(params));
    params.renderApi = -1;
    params.contentScale = 1.0f;
    params.spareScale = 1.0f;
    params.inputScale = 1.0f;
    params.doubleTapSeconds = 0.5f;
    params.doubleTapRadius = 32.0f;
}

namespace app {

const EngineInitParams* getInitParams() { return &gInitParams; }

void storeInitParams(const EngineInitParams& params) {
    gInitParams = params;
    terminate(gInitParams.dataPath);
    terminate(gInitParams.documentsPath);
    terminate(gInitParams.publicDocumentsPath);
    terminate(gInitParams.persistentStoragePath);
    terminate(gInitParams.cachePath);
    terminate(gInitParams.localPath);
    terminate(gInitParams.deviceId);
    terminate(gInitParams.advertisingId);
    terminate(gInitParams.secondaryDeviceId);
    terminate(gInitParams.mainArchivePath);
    terminate(gInitParams.patchArchivePath);
}

}  // namespace app
