#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"

class RefCount;

// Named resources (atlases, materials, sounds, models, animations) with the state each should be in, brought to
// it at once on the calling thread or by one worker task while the frames go on. A resource is known by its type,
// name, directory and storage together; up to 1,024 are known at a time, none is forgotten before shutdown.
//
// The asynchronous pass reports EVENT_RESOURCES_LOADING_PROGRESS (data: int32_t percent of the weight to load, at
// most once per frame and once more before the end) and EVENT_RESOURCES_LOADING_FINISHED (data: uint8_t, 1 when
// cancelled). Failures are retried once on the main thread when the pass ends; wishes made during a pass are
// fulfilled by it or by a follow-up pass before the end is reported. While the application is in the background
// the worker waits, without using the processor, for the foreground or a cancel.
namespace resource_loader {

enum ResourceType : int32_t {
    rtAtlas = 0,
    rtMaterial = 1,
    rtSound = 2,
    rtModel = 3,
    // 4 is accepted but never processable.
    rtAnimation = 5,
    numResourceTypes = 6,
};

enum ResourceState : int32_t {
    rsLoaded = 0,
    rsUnloaded = 1,
    rsNumStates = 2,  // the state of an unknown resource
};

constexpr uint32_t kMaxResources = 1024;
// Names and directories are at most this long; longer ones are refused.
constexpr uint32_t kMaxNameLength = 255;

// Loads a model or an animation for the loader (the loader then holds the creating reference); null on failure.
using ObjectLoader = RefCount* (*)(const char* name, const char* directory);

void init();
// Unloads everything on the calling thread after a running pass has ended.
void shutdown();

// How models and animations are loaded; without a loader they fail to load (logged).
void setModelLoaders(ObjectLoader model, ObjectLoader animation);

// Wishes; a resource is registered on its first mention, and a wish clears its failure.
void wantLoaded(ResourceType type, const char* name, const char* directory, file::StorageType storage);
void wantUnloaded(ResourceType type, const char* name, const char* directory, file::StorageType storage);
void wantAllUnloaded();

// The wish, then that resource processed on the calling thread; false when it failed, is unknown or is being
// processed by the worker at the moment.
bool loadInstantly(ResourceType type, const char* name, const char* directory, file::StorageType storage);
bool unloadInstantly(ResourceType type, const char* name, const char* directory, file::StorageType storage);

// rsNumStates for an unknown resource.
ResourceState getResourceState(ResourceType type, const char* name, const char* directory, file::StorageType storage);

// Processes what needs it on the calling thread, unloads first; resources the worker holds are left to it.
void processResourcesBlocking();
// Starts an asynchronous pass; while one runs, only logs (the running pass picks the new wishes up) and answers
// false.
bool processResourcesAsync();
// Asks the running pass to stop after its current resource; false when none runs.
bool cancelAsyncProcess();
bool isProcessingAsync();

}  // namespace resource_loader

#ifdef ZEV_TEST_HOOKS
namespace resource_loader::testing {

// Test builds only: while gated, the worker takes its next resource only with a permit; allow gives permits.
void setGated(bool gated);
void allow(int32_t resources);

}  // namespace resource_loader::testing
#endif
