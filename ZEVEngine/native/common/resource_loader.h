#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"

// Named resources brought to the state they should be in, at once or on a worker task.

namespace resource_loader {

enum ResourceType : int32_t { rtSound = 2 };

void init();
void shutdown();

// Marks a resource wanted. Until the loader's worker exists, a wanted sound is loaded at once into a preloaded
// buffer of the sound manager.
// Starts the asynchronous pass over the wanted resources: EVENT_RESOURCES_LOADING_PROGRESS (int percent) while
// it runs, EVENT_RESOURCES_LOADING_FINISHED (one byte: cancelled) at its end. False while a pass runs.
bool startAsync();
bool isAsyncRunning();
// Ends a running pass; its end reports cancelled.
void cancelAsync();

void wantLoaded(ResourceType type, const char* name, const char* directory, file::StorageType storage);

}  // namespace resource_loader
