#include "ZEVEngine/native/common/resource_loader.h"

#include <cstdint>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"

#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"

namespace {

bool gAsyncRunning = false;

// The asynchronous pass: what is wanted is already in place, so one queue-0 update reports it done.
void finishAsyncPass(float) {
    vary::removeHandler(&finishAsyncPass);
    if (!gAsyncRunning) return;
    gAsyncRunning = false;
    int32_t progress = 100;
    event::fire(EVENT_RESOURCES_LOADING_PROGRESS, &progress);
    uint8_t cancelled = 0;
    event::fire(EVENT_RESOURCES_LOADING_FINISHED, &cancelled);
}

}  // namespace

namespace resource_loader {

void init() { gAsyncRunning = false; }

void shutdown() {
    if (gAsyncRunning) vary::removeHandler(&finishAsyncPass);
    gAsyncRunning = false;
}

bool startAsync() {
    if (gAsyncRunning) return false;
    gAsyncRunning = vary::addHandler(&finishAsyncPass, app::kAppQueue);
    return gAsyncRunning;
}

bool isAsyncRunning() { return gAsyncRunning; }

void cancelAsync() {
    if (!gAsyncRunning) return;
    vary::removeHandler(&finishAsyncPass);
    gAsyncRunning = false;
    uint8_t cancelled = 1;
    event::fire(EVENT_RESOURCES_LOADING_FINISHED, &cancelled);
}

void wantLoaded(ResourceType type, const char* name, const char* directory, file::StorageType storage) {
    SoundManager* manager = SoundManager::get();
    if (type != rtSound || !manager) return;
    SoundLoader* loader = SoundLoader::load(name, directory, storage, false);
    if (!loader) return;
    if (loader->getError() == SoundLoader::eNoError) manager->createBuffer(name, loader, true);
    loader->release();
}

}  // namespace resource_loader
