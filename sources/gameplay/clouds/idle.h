#pragma once

#include "ZEVEngine/native/core/plist.h"

// Idle decorations: clouds that drift over the base map on random paths and fade out as the player zooms in.
// Their recipes come from a configuration file; they live in update queue 13 from init to shutdown.
namespace idle {

constexpr int32_t kIdlesQueue = 13;

// Makes queue 13 and loads the recipes (a missing file leaves none).
void init(const char* path);
// Destroys queue 13 with every decoration and releases the recipes.
void shutdown();
// One entry of the map's "idles" list: {"type", "x", "y"}; types without a recipe make nothing.
void createIdle(plist::Elem entry);

}  // namespace idle
