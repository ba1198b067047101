#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"

struct StaticBatch;

// A sprite's entry in static batching.
struct StaticBatchInfo {
    Sprite* sprite = nullptr;
    StaticBatch* batch = nullptr;  // the batch holding its quad, or null
    bool drawable = false;         // recomputed by each rebuild that groups it
    StaticBatchInfo* prev = nullptr;
    StaticBatchInfo* next = nullptr;
};

// One merged mesh sprite over the quads of a run of compatible entries. A script may end the mesh sprite as any
// other sprite: the batch then holds none, and the next frame begin rebuilds it.
struct StaticBatch {
    bool changed = false;  // the next rebuild destroys it
    lifetime::TrackedRef<MeshSprite> meshSprite;
    int32_t spriteCount = 0;
};

// Static batching of sprites that do not move: the opted-in sprites in one list in descending layer order,
// compatible neighbours gathered into runs, each run drawn as one mesh sprite holding the world-space quads of its
// drawable sprites. Changes mark the touched batches; the next frame begin rebuilds only those. A run whose mesh
// can't be made keeps its entries without batch, so the renderer draws those sprites one by one. Main thread only.
namespace staticBatching {

void init();
void shutdown();
StaticBatchInfo* add(Sprite* sprite);
void remove(StaticBatchInfo* info);
// The sprite changed visibly: its batch is rebuilt before the next frame.
void invalidate(StaticBatchInfo* info);
// Re-inserts the entry among the entries of the sprite's new layer.
void onLayerChanged(StaticBatchInfo* info);
// Runs at the start of each frame; does nothing unless a rebuild is needed.
void rebuild();
bool isRebuildNeeded();
// The entry's sprite is drawn by a batch (not one by one).
bool isBatched(const StaticBatchInfo* info);

int32_t getNumEntries();
int32_t getNumBatches();
const StaticBatch& getBatch(int32_t index);
// List order, head first.
const StaticBatchInfo* getHead();

}  // namespace staticBatching
