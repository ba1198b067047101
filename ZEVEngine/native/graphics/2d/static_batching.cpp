#include "ZEVEngine/native/graphics/2d/static_batching.h"

#include <cstdint>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

StaticBatchInfo* gHead = nullptr;
StaticBatchInfo* gTail = nullptr;
int32_t gNumEntries = 0;
bool gRebuildNeeded = false;

void unlink(StaticBatchInfo* info) {
    (info->prev ? info->prev->next : gHead) = info->next;
    (info->next ? info->next->prev : gTail) = info->prev;
    info->prev = info->next = nullptr;
}

void append(StaticBatchInfo* info) {
    info->prev = gTail;
    info->next = nullptr;
    (gTail ? gTail->next : gHead) = info;
    gTail = info;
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

void shutdown() {
    event::unsubscribeHandler(EVENT_FRAME_BEGIN, onFrameEvent);
    event::unsubscribeHandler(EVENT_APP_SHUTDOWN, onFrameEvent);
    gRebuildNeeded = false;
    while (gHead) remove(gHead);
}

StaticBatchInfo* add(Sprite* sprite) {
    ZEV_ASSERT(sprite);
    if (!sprite) return nullptr;
    auto* info = new StaticBatchInfo{sprite, nullptr, nullptr};
    append(info);
    ++gNumEntries;
    gRebuildNeeded = true;
    return info;
}

void remove(StaticBatchInfo* info) {
    ZEV_ASSERT(info);
    if (!info) return;
    unlink(info);
    delete info;
    --gNumEntries;
    gRebuildNeeded = true;
}

void invalidate(StaticBatchInfo* info) {
    ZEV_ASSERT(info);
    if (info) gRebuildNeeded = true;
}

void onLayerChanged(StaticBatchInfo* info) { invalidate(info); }

void rebuild() { gRebuildNeeded = false; }

bool isRebuildNeeded() { return gRebuildNeeded; }

int32_t getNumEntries() { return gNumEntries; }

}  // namespace staticBatching
