#pragma once

#include "ZEVEngine/native/core/plist.h"

// Idle decorations: clouds that drift over the base map on random paths and fade out as the player zooms in.
// Their recipes come from a configuration file; they live in update queue 13 from init to shutdown.
namespace idle {

constexpr int32_t kIdlesQueue = 13;

// Makes queue 13 and loads the recipes (a missing file, logged, or an unreadable one leaves none).
void init(const char* path);
// Destroys queue 13 with every decoration and releases the recipes.
void shutdown();
// One entry of the map's "idles" list: {"type", "x", "y"}; types without a recipe make nothing.
void createIdle(plist::Elem entry);

// The map's decorations when its scene loads: on a device above the lowest level and outside an attack, starts
// the module from "configs/idle.plist" (again, when it runs) and makes one decoration per entry of `idles`.
// False when the decorations are left out.
bool startForScene(plist::Elem idles);
// Shuts the module down when the scene started it.
void stopForScene();

}  // namespace idle
