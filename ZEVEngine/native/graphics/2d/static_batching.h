#pragma once

#include <cstdint>

class Sprite;

// A sprite's entry in static batching.
struct StaticBatchInfo {
    Sprite* sprite = nullptr;
    StaticBatchInfo* prev = nullptr;
    StaticBatchInfo* next = nullptr;
};

// Static batching of sprites that do not move: entries per opted-in sprite and the rebuild they ask for. The
// merged meshes are built by the 3D work; here entries are kept and changes recorded.
namespace staticBatching {

void init();
void shutdown();
StaticBatchInfo* add(Sprite* sprite);
void remove(StaticBatchInfo* info);
// The sprite changed visibly: its batch is rebuilt before the next frame.
void invalidate(StaticBatchInfo* info);
void onLayerChanged(StaticBatchInfo* info);
// Runs at the start of each frame when a rebuild is needed.
void rebuild();
bool isRebuildNeeded();
int32_t getNumEntries();

}  // namespace staticBatching
