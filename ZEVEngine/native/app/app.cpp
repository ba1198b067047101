#include "app/app.h"

#include <atomic>
#include <cstring>

#include "core/Vary.h"
#include "core/engine_events.h"
#include "core/event.h"
#include "core/task.h"

namespace {

EngineInitParams makeDefaults() {
    EngineInitParams params;
    setDefaultInitParams(params);
    return params;
}

EngineInitParams gInitParams = makeDefaults();

std::atomic<bool> gInitialLoadingComplete{false};

// Out-of-memory reports raised on worker threads, waiting for the main thread's next update.
std::atomic<int32_t> gPendingOutOfMemory{0};

bool gActive = true;
bool gInBackground = false;

void deliverPendingOutOfMemory() {
    for (int32_t n = gPendingOutOfMemory.exchange(0); n > 0; --n) event::fire(EVENT_OUT_OF_MEMORY, nullptr);
}

}  // namespace

void setDefaultInitParams(EngineInitParams& params) {
    std::memset(&params, 0, sizeof(params));
    params.renderApi = -1;
    params.contentScale = 1.0f;
    params.spareScale = 1.0f;
    params.inputScale = 1.0f;
}

namespace app {

void update(float seconds) {
    deliverPendingOutOfMemory();
    vary::update(seconds);
}

void onOutOfMemory() {
    // Its handlers touch the scripts and the user interface, which live on the main thread.
    if (!task::isMainThread()) {
        ++gPendingOutOfMemory;
        return;
    }
    event::fire(EVENT_OUT_OF_MEMORY, nullptr);
}

const EngineInitParams* getInitParams() { return &gInitParams; }

bool isActive() { return gActive; }
bool isInBackground() { return gInBackground; }
bool isInitialLoadingComplete() { return gInitialLoadingComplete.load(); }

}  // namespace app

#ifdef ZEV_TEST_HOOKS
namespace app::testing {

void setInitParams(const EngineInitParams& params) { gInitParams = params; }
void setInitialLoadingComplete(bool complete) { gInitialLoadingComplete = complete; }

void setActivity(bool active, bool inBackground) {
    gActive = active;
    gInBackground = inBackground;
}

}  // namespace app::testing
#endif
