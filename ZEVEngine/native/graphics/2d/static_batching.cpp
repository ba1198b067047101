/*
 * Gathers registered sprites into merged mesh sprites, so that a run of compatible neighbours
 * becomes one sprite. Entries sit in a doubly linked list, highest layer at the head, and point at
 * the batch holding their quad or at null. Calls that add, change or drop an entry edit the list
 * at once but only mark batches and set gRebuildNeeded; the meshes stay until rebuild runs at
 * frame begin. It clears the pointers to changed batches, destroys those batches and lets group
 * and buildBatch make new ones. The module owns entries and batches, not the registered sprites.
 */
#include "ZEVEngine/native/graphics/2d/static_batching.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/MeshSprite.h"
#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteBatching.h"
#include "ZEVEngine/native/graphics/2d/SSI/SpriteShaderInfo.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/sprite_quad.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"

namespace {

StaticBatchInfo* gHead = nullptr;
StaticBatchInfo* gTail = nullptr;
int32_t gNumEntries = 0;
bool gRebuildNeeded = false;
std::vector<StaticBatch*> gBatches;
std::vector<SpriteVertex> gVertices;  // reused by every build

const Texture* textureOf(const Sprite& sprite) {
    const Material* material = sprite.getMaterial();
    return material ? material->getTexture() : nullptr;
}

constexpr uint16_t kBatchFlags = sfNearestFilter | sfAdditive | sfNearestUnlessShaking;

// Decides which neighbours may share one mesh sprite, which has a single texture and layer.
// Colour, size and angle may differ, since spriteQuad writes them into the vertices.
bool compatible(const Sprite& a, const Sprite& b) {
    return textureOf(a) == textureOf(b) && a.getLayer() == b.getLayer() && a.isMeshSprite() == b.isMeshSprite() &&
           (a.getFlags() & kBatchFlags) == (b.getFlags() & kBatchFlags);
}

// The answer is kept in the entry, so a sprite that is shown again gets its quad only through a
// later rebuild.
bool computeDrawable(const Sprite& sprite) {
    const SpriteShaderInfo* info = sprite.getShaderInfo();
    return !sprite.hasFlag(sfHidden) && sprite.getAlpha() != 0.0f && sprite.getWidth() != 0.0f &&
           sprite.getHeight() != 0.0f && sprite.getScaleX() != 0.0f && sprite.getScaleY() != 0.0f && info &&
           info->getType() == sstSpriteDefault;
}

// Accepts null and unbatched entries, so callers can pass the neighbours at either end of the
// list.
void markChanged(StaticBatchInfo* info) {
    if (info && info->batch) info->batch->changed = true;
}

void unlink(StaticBatchInfo* info) {
    (info->prev ? info->prev->next : gHead) = info->next;
    (info->next ? info->next->prev : gTail) = info->prev;
    info->prev = info->next = nullptr;
}

// Puts info directly after where (towards the tail); null where makes it the head.
void linkAfter(StaticBatchInfo* info, StaticBatchInfo* where) {
    info->prev = where;
    info->next = where ? where->next : gHead;
    (info->next ? info->next->prev : gTail) = info;
    (where ? where->next : gHead) = info;
}

// Descending layer order; next to a compatible entry of the layer when there is one.
void insert(StaticBatchInfo* info) {
    const int32_t layer = info->sprite->getLayer();
    StaticBatchInfo* candidate = nullptr;
    StaticBatchInfo* where = nullptr;
    bool placed = false;
    // The walk goes from the lowest layer up. With layers 5, 3, 3, 1, a new 3 goes behind the
    // compatible 3 nearest the tail, or behind the last 3 if none fits; a 4 goes behind the 5, and
    // a 7 leaves where null and becomes the head.
    for (StaticBatchInfo* x = gTail; x; x = x->prev) {
        const int32_t xLayer = x->sprite->getLayer();
        if (xLayer > layer) {
            where = candidate ? candidate : x;
            placed = true;
            break;
        }
        if (xLayer == layer) {
            if (!candidate) candidate = x;
            if (compatible(*x->sprite, *info->sprite)) {
                where = x;
                placed = true;
                break;
            }
        }
    }
    if (!placed) where = candidate;
    linkAfter(info, where);
    // The new entry may join or split the run on either side, so the batches of both neighbours
    // are rebuilt.
    markChanged(info->prev);
    markChanged(info->next);
}

// A mesh sprite that has already ended is not removed a second time. Entries must have dropped
// their pointers to the batch before this call.
void destroyBatch(StaticBatch* batch) {
    if (MeshSprite* sprite = batch->meshSprite.get()) MeshSprite::remove(sprite);
    delete batch;
}

// The merged mesh sprite of a group's drawable entries [first, last]; its vertices are relative to their top-left
// bound, which becomes the sprite's position, so culling sees the true bounds wherever they lie.
void buildBatch(StaticBatchInfo* first, StaticBatchInfo* last, int32_t count) {
    // Each quad takes two triangles, so 3 drawable sprites need 18 vertices. The count has to
    // cover the drawable entries from first to last, as group counts them.
    const int32_t maxNumVerts = 6 * count;
    gVertices.resize(size_t(maxNumVerts));
    auto* batch = new StaticBatch{};
    int32_t numVerts = 0;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (StaticBatchInfo* e = first;; e = e->next) {
        SpriteVertex c[4];
        if (e->drawable && !e->batch && spriteQuad(*e->sprite, 1.0f, 0.0f, 0.0f, c)) {
            ZEV_ASSERT(numVerts + 6 <= maxNumVerts);
            if (numVerts + 6 > maxNumVerts) break;
            SpriteVertex* out = &gVertices[size_t(numVerts)];
            // Corners 0, 1, 2 make the first triangle and 3, 1, 2 the second; they share the edge
            // from top right to bottom left.
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
            out[3] = c[3];
            out[4] = c[1];
            out[5] = c[2];
            for (const SpriteVertex& v : c) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
            numVerts += 6;
            e->batch = batch;
            ++batch->spriteCount;
        }
        if (e == last) break;
    }
    ZEV_ASSERT(numVerts == maxNumVerts);
    // Quads spanning x 100 to 120 and 300 to 340 give minX 100: the vertices become 0 to 20 and
    // 200 to 240, in a mesh sprite at x 100 with width 240.
    for (int32_t i = 0; i < numVerts; ++i) {
        gVertices[size_t(i)].x -= minX;
        gVertices[size_t(i)].y -= minY;
    }
    // A full store of mesh sprites or meshes takes the same path as a failed creation: info stays
    // null and the entries go back to having no batch.
    const bool room = MeshSprite::canCreate() && mesh_registry::getCount() < Mesh::kMaxMeshes;
    Mesh* mesh = room && numVerts > 0 ? Mesh::create(gVertices.data(), uint32_t(numVerts), ptTriangleList,
                                             vertex_layout::kSprite)
                              : nullptr;
    if (mesh && mesh->getState() != msReady) {
        mesh->release();
        mesh = nullptr;
    }
    Texture* texture = first->sprite->getMaterial()->getTexture();
    MeshSprite* sprite = mesh ? MeshSprite::create(mesh, texture, first->sprite->getLayer(), maxX - minX,
                                                    maxY - minY)
                              : nullptr;
    if (mesh) mesh->release();
    SSISpriteBatching* info = sprite ? SSISpriteBatching::obtain() : nullptr;
    if (!info) {
        // Left to the renderer: the sprites are drawn one by one until a later rebuild succeeds.
        ZEV_LOG_WARNING("Static batch of %d sprites could not be made; they are drawn one by one\n", count);
        if (sprite) MeshSprite::remove(sprite);
        // The entries let go of the batch before it is deleted, otherwise a later markChanged
        // would write into freed memory.
        for (StaticBatchInfo* e = first;; e = e->next) {
            if (e->batch == batch) e->batch = nullptr;
            if (e == last) break;
        }
        delete batch;
        return;
    }
    sprite->setPosition(minX, minY);
    sprite->setFlags(0);
    sprite->setShaderInfo(info);
    info->release();
    batch->meshSprite = lifetime::TrackedRef<MeshSprite>(sprite);
    gBatches.push_back(batch);
}

// Walks the list from head to tail and builds every group of entries that lost their batch.
void group() {
    // While start is set, start to end is one open group and count its drawable entries.
    // Undrawable compatible entries are spanned without being counted: visible, hidden, visible
    // gives count 2 and one batch of 12 vertices.
    StaticBatchInfo* start = nullptr;
    StaticBatchInfo* end = nullptr;
    int32_t count = 0;
    auto close = [&]() {
        if (start && count > 0) buildBatch(start, end, count);
        start = nullptr;
    };
    for (StaticBatchInfo* e = gHead; e;) {
        StaticBatchInfo* next = e->next;
        if (!start) {
            if (!e->batch) {
                e->drawable = computeDrawable(*e->sprite);
                if (e->drawable) {
                    start = end = e;
                    count = 1;
                }
            }
            e = next;
            continue;
        }
        e->drawable = computeDrawable(*e->sprite);
        // An entry that kept its batch ends the group, because its quad is already in another
        // mesh.
        if (e->batch) {
            close();
            e = next;
        } else if (compatible(*start->sprite, *e->sprite)) {
            end = e;
            if (e->drawable) ++count;
            e = next;
        } else {
            close();  // e is examined again with no group open
        }
    }
    close();
}

void onFrameEvent(unsigned char, void*) { staticBatching::rebuild(); }

}  // namespace

namespace staticBatching {

void init() {
    gHead = gTail = nullptr;
    gNumEntries = 0;
    gRebuildNeeded = false;
    event::subscribeHandler(EVENT_FRAME_BEGIN, onFrameEvent);
    event::subscribeHandler(EVENT_APP_SHUTDOWN, onFrameEvent);
}

// Frees the entries as well as the batches, so pointers handed out by add are dead afterwards.
void shutdown() {
    event::unsubscribeHandler(EVENT_FRAME_BEGIN, onFrameEvent);
    event::unsubscribeHandler(EVENT_APP_SHUTDOWN, onFrameEvent);
    gRebuildNeeded = false;
    while (gHead) {
        StaticBatchInfo* info = gHead;
        unlink(info);
        delete info;
    }
    gNumEntries = 0;
    for (StaticBatch* batch : gBatches) destroyBatch(batch);
    gBatches.clear();
    gBatches.shrink_to_fit();
    gVertices = {};
}

// The returned entry belongs to this module and lives until remove or shutdown. The sprite must
// outlive it, since rebuilds read the sprite through the entry.
StaticBatchInfo* add(Sprite* sprite) {
    ZEV_ASSERT(sprite);
    if (!sprite) return nullptr;
    auto* info = new StaticBatchInfo{};
    info->sprite = sprite;
    insert(info);
    ++gNumEntries;
    gRebuildNeeded = true;
    return info;
}

void remove(StaticBatchInfo* info) {
    ZEV_ASSERT(info);
    if (!info) return;
    // The batch is marked while the entry still exists; its mesh goes on showing the quad until
    // the next rebuild.
    markChanged(info);
    unlink(info);
    delete info;
    --gNumEntries;
    gRebuildNeeded = true;
}

void invalidate(StaticBatchInfo* info) {
    ZEV_ASSERT(info);
    if (!info) return;
    markChanged(info);
    gRebuildNeeded = true;
}

// Call this after the sprite has its new layer, because insert reads it from the sprite. The old
// neighbours are marked too, so that runs this entry had kept apart can merge.
void onLayerChanged(StaticBatchInfo* info) {
    invalidate(info);
    if (!info) return;
    markChanged(info->prev);
    markChanged(info->next);
    unlink(info);
    insert(info);
}

void rebuild() {
    // A mesh sprite ended from outside sets no flag here, so every frame looks for lost ones
    // before deciding whether there is work.
    for (StaticBatch* batch : gBatches) {
        if (!batch->meshSprite.isLost()) continue;
        batch->changed = true;
        gRebuildNeeded = true;
    }
    if (!gRebuildNeeded) return;
    gRebuildNeeded = false;
    // An unbatched entry reopens the batch of a compatible neighbour, so that group can build both
    // into one mesh.
    for (StaticBatchInfo* e = gHead; e; e = e->next) {
        if (e->batch) continue;
        if (e->prev && e->prev->batch && compatible(*e->prev->sprite, *e->sprite)) e->prev->batch->changed = true;
        if (e->next && e->next->batch && compatible(*e->next->sprite, *e->sprite)) e->next->batch->changed = true;
    }
    // Clearing has its own loop: done in the loop above, freshly cleared entries would count as
    // unbatched and reopen further batches. It must also come before the batches are deleted.
    for (StaticBatchInfo* e = gHead; e; e = e->next) {
        if (e->batch && e->batch->changed) e->batch = nullptr;
    }
    // The predicate may destroy batches because remove_if applies it exactly once to each element.
    auto kept = std::remove_if(gBatches.begin(), gBatches.end(), [](StaticBatch* batch) {
        if (!batch->changed) return false;
        destroyBatch(batch);
        return true;
    });
    gBatches.erase(kept, gBatches.end());
    group();
}

bool isRebuildNeeded() { return gRebuildNeeded; }

bool isBatched(const StaticBatchInfo* info) { return info && info->batch; }

int32_t getNumEntries() { return gNumEntries; }

int32_t getNumBatches() { return int32_t(gBatches.size()); }

// The index must be in range. Kept batches stay ahead of newly built ones, so the order is not
// that of the list and may change with a rebuild.
const StaticBatch& getBatch(int32_t index) { return *gBatches[size_t(index)]; }

const StaticBatchInfo* getHead() { return gHead; }

}  // namespace staticBatching
