/*
 * Drives per-frame updates of objects held in numbered queues, with plain callbacks wrapped as
 * pooled handler objects. update feeds frame time into the queues and runs their passes; an object
 * leaves when its update answers false, or through removal or clearing. Updates and removal
 * callbacks may change or destroy the queue being walked, so its position is shared state that the
 * removal code adjusts. Calls nest while holding the update lock, so it must be recursive. init
 * has to come before other use, as it creates that lock and the handler pool.
 */
#include "ZEVEngine/native/core/Vary.h"

#include <cstring>
#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/pool.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

// Remaining passes at or below this count as none.
constexpr float kPassEpsilon = 0.001f;

// The objects are borrowed pointers, numObjects of them packed at the front of an array of
// desc.capacity slots; the slots behind them are null. speed is the number of passes per frame,
// and time is frame time not yet consumed.
struct VaryQueue {
    vary::VaryQueueDesc desc;
    Vary** objects;
    int32_t numObjects;
    float time;
    float speed;
    float timeScale;
    float updateTimeMs;
    // Position being updated; -1 when no pass runs.
    int32_t iterIndex;
    // The running frame: passes still to run, and whether the queue still takes part.
    float passesLeft;
    // Starts false, so a queue created from within an update first takes part in the next frame.
    bool inFrame;
};

VaryQueue* gQueues[vary::kNumQueues];
CriticalSection* gUpdateLock = nullptr;
MemoryPool<vary::VaryHandler> gHandlerPool("vary_handler");
SimpleArray<vary::VaryHandler*, vary::kMaxHandlers> gHandlers;

VaryQueue* queueAt(int32_t index) { return index >= 0 && index < vary::kNumQueues ? gQueues[index] : nullptr; }

// One pass over the queue's objects; false when an update destroyed the queue.
bool runPass(int32_t index, VaryQueue* q, float step) {
    // numObjects is read anew at each step, so an object appended during the pass is still updated
    // in it.
    for (q->iterIndex = 0; q->iterIndex < q->numObjects; ++q->iterIndex) {
        Vary* object = q->objects[q->iterIndex];
        bool stay = object->update(step);
        // The queue's memory is already freed in this case, so q may only be compared here.
        if (gQueues[index] != q) return false;
        // The object may already have left (or been moved) during its own update.
        if (stay || q->iterIndex < 0 || q->objects[q->iterIndex] != object) continue;
        // The last object fills the gap and the position steps back to update it next: dropping A
        // from [A, B, C] gives [C, B], and C follows. The order of the queue is not kept.
        q->objects[q->iterIndex] = q->objects[--q->numObjects];
        q->objects[q->numObjects] = nullptr;
        --q->iterIndex;
        // Detached before it is told: the callback may destroy the object, as a handler's does,
        // and the removal inside that must find nothing left to do.
        object->_setQueue(-1);
        object->onRemovedFromQueue();
        if (gQueues[index] != q) return false;
    }
    q->iterIndex = -1;
    return true;
}

int32_t handlerIndex(vary::HandlerCallback callback) {
    for (uint32_t i = 0; i < gHandlers.size(); ++i) {
        if (gHandlers[i]->getCallback() == callback) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// Leaves no dangling pointer in the queue; onRemovedFromQueue is not called on this path.
Vary::~Vary() {
    if (mQueue != -1) vary::removeFromQueue(this);
}

namespace vary {

bool VaryHandler::update(float step) {
    // The callback may remove its own handler, which destroys this object, so no member is read
    // afterwards.
    mCallback(step);
    return true;
}

void VaryHandler::onRemovedFromQueue() { _removeVaryHandler(this); }

void init() {
    gUpdateLock = createCriticalSection();
    for (auto& q : gQueues) q = nullptr;
    gHandlers.clear();
    gHandlerPool.create(kMaxHandlers);
}

void shutdown() {
    {
        CriticalSectionLock lock(gUpdateLock);
        // Clearing the queues sends their handlers back to the pool, so this must come before the
        // pool is destroyed.
        for (int32_t i = 0; i < kNumQueues; ++i) destroyQueue(i);
        gHandlers.clear();
        gHandlerPool.destroy();
    }
    destroyCriticalSection(gUpdateLock);
    gUpdateLock = nullptr;
}

bool createQueue(int32_t index, const VaryQueueDesc& desc) {
    if (index < 0 || index >= kNumQueues) return false;
    CriticalSectionLock lock(gUpdateLock);
    if (hasQueue(index)) {
        ZEV_ASSERT(!hasQueue(index));
        return false;
    }
    auto* q = static_cast<VaryQueue*>(zev_malloc(sizeof(VaryQueue)));
    auto* objects = static_cast<Vary**>(zev_malloc(desc.capacity * sizeof(Vary*)));
    if (!q || !objects) {
        zev_free(q);
        zev_free(objects);
        return false;
    }
    std::memset(objects, 0, desc.capacity * sizeof(Vary*));
    *q = VaryQueue{desc, objects, 0, 0.0f, 1.0f, 1.0f, 0.0f, -1, 0.0f, false};
    q->desc.name[sizeof(q->desc.name) - 1] = '\0';
    gQueues[index] = q;
    return true;
}

void destroyQueue(int32_t index) {
    CriticalSectionLock lock(gUpdateLock);
    VaryQueue* q = queueAt(index);
    if (!q) return;
    clearQueue(index);
    gQueues[index] = nullptr;
    zev_free(q->objects);
    zev_free(q);
}

bool hasQueue(int32_t index) {
    CriticalSectionLock lock(gUpdateLock);
    return queueAt(index) != nullptr;
}

bool addToQueue(Vary* object, int32_t index) {
    if (!object) return false;
    CriticalSectionLock lock(gUpdateLock);
    VaryQueue* q = queueAt(index);
    if (!q) return false;
    // An object already in a queue stays there, even when another index is asked for; moving it
    // takes a removal first.
    if (object->_getQueue() != -1) return true;
    if (static_cast<uint32_t>(q->numObjects) >= q->desc.capacity) return false;
    q->objects[q->numObjects++] = object;
    object->_setQueue(index);
    return true;
}

void removeFromQueue(Vary* object) {
    if (!object || object->_getQueue() == -1) return;
    CriticalSectionLock lock(gUpdateLock);
    VaryQueue* q = queueAt(object->_getQueue());
    if (!q || q->numObjects <= 0) {
        ZEV_ASSERT(q != nullptr && q->numObjects > 0);
        return;
    }
    int32_t pos = 0;
    while (pos < q->numObjects && q->objects[pos] != object) ++pos;
    if (pos == q->numObjects) {
        ZEV_ASSERT(pos != q->numObjects);
        object->_setQueue(-1);
        return;
    }
    // Lowered first, so that it is the index of the last object and numObjects - pos counts the
    // objects behind the removed one.
    --q->numObjects;
    if (pos > q->iterIndex) {
        // Not visited yet in this pass (or no pass runs): the last object takes its place and is still updated.
        q->objects[pos] = q->objects[q->numObjects];
    } else {
        // Already visited: keep the order so that the object after it is not skipped.
        std::memmove(q->objects + pos, q->objects + pos + 1, (q->numObjects - pos) * sizeof(Vary*));
        // With B at position 1 of [A, B, C] running, removing A gives [B, C] and position 0, so C
        // comes next. An object at position 0 that removes itself leaves -1, which runPass checks
        // for.
        --q->iterIndex;
    }
    q->objects[q->numObjects] = nullptr;
    object->_setQueue(-1);
}

void clearQueue(int32_t index) {
    CriticalSectionLock lock(gUpdateLock);
    VaryQueue* q = queueAt(index);
    if (!q) return;
    // Objects added by a removal callback are dropped as well.
    for (int32_t i = 0; i < q->numObjects; ++i) {
        Vary* object = q->objects[i];
        // Told already by the clear this one runs inside.
        if (!object || object->_getQueue() != index) continue;
        object->_setQueue(-1);
        object->onRemovedFromQueue();
        // A removal callback may have destroyed the queue (a teardown it started): its objects went with it.
        if (gQueues[index] != q) return;
    }
    std::memset(q->objects, 0, q->desc.capacity * sizeof(Vary*));
    q->numObjects = 0;
    // A pass running over this queue steps from -1 to 0 and ends there unless objects have been
    // added again.
    if (q->iterIndex >= 0) q->iterIndex = -1;
}

bool addHandler(HandlerCallback callback, int32_t index) {
    if (!callback) return false;
    CriticalSectionLock lock(gUpdateLock);
    // The callback is the key across all queues: a second registration changes nothing and still
    // answers true.
    if (handlerIndex(callback) >= 0) {
        ZEV_ASSERT(!"Attempt to add duplicate handler to vary queue!");
        return true;
    }
    if (!gHandlers.canAdd() || !gHandlerPool.canObtain()) return false;
    auto* handler = new (gHandlerPool.obtain()) VaryHandler(callback);
    gHandlers.add(handler);
    // Fails when the queue is missing or full. The handler is still the last in the list, since
    // the lock has been held throughout.
    if (!addToQueue(handler, index)) {
        gHandlers.removeLast();
        handler->~VaryHandler();
        gHandlerPool.remove(handler);
        return false;
    }
    return true;
}

void removeHandler(HandlerCallback callback) {
    CriticalSectionLock lock(gUpdateLock);
    int32_t index = handlerIndex(callback);
    if (index >= 0) _removeVaryHandler(gHandlers[index]);
}

void _removeVaryHandler(VaryHandler* handler) {
    CriticalSectionLock lock(gUpdateLock);
    // Does nothing when the handler comes from onRemovedFromQueue, being detached already. After
    // the destructor the pointer serves just as a key for the list and the pool, so the slot is
    // given back last.
    removeFromQueue(handler);
    handler->~VaryHandler();
    int32_t index = gHandlers.indexOf(handler);
    ZEV_ASSERT(index >= 0);
    if (index < 0) {
        ZEV_LOG_ERROR("Fail to remove VaryHandler!");
    } else {
        gHandlers.removeAtFast(index);
    }
    gHandlerPool.remove(handler);
}

void update(float frameTime) {
    CriticalSectionLock lock(gUpdateLock);
    for (VaryQueue* q : gQueues) {
        if (!q) continue;
        // A copy for this frame: a speed set during the update counts from the next one.
        q->passesLeft = q->speed;
        q->time += frameTime;
        q->updateTimeMs = 0.0f;
        q->inFrame = true;
    }
    // Each round gives a queue at most one pass, so queues take turns: with speeds 2 and 1, queue
    // 0 runs, then queue 1, then queue 0 again.
    for (bool passesLeft = true; passesLeft;) {
        passesLeft = false;
        for (int32_t i = 0; i < kNumQueues; ++i) {
            VaryQueue* q = gQueues[i];
            if (!q || !q->inFrame) continue;
            // Time below the minimum step waits for later frames; the queue sits out this frame.
            if (!(q->time > 0.0f && q->time >= q->desc.minStep)) {
                q->inFrame = false;
                continue;
            }
            const uint64_t start = zev_time::getTicks();
            // At speed 0 no pass runs, yet the time is consumed below, so nothing is caught up
            // when the speed rises again.
            if (q->passesLeft > kPassEpsilon) {
                // Clamped first, then scaled: time 0.5 with maxStep 0.1 and timeScale 2 gives 0.2.
                // Speed 2.5 runs two full steps and a third of half size.
                float step = (q->time < q->desc.maxStep ? q->time : q->desc.maxStep) * q->timeScale;
                if (q->passesLeft < 1.0f) step *= q->passesLeft;
                if (!runPass(i, q, step)) continue;
                q->passesLeft -= 1.0f;
            }
            if (q->passesLeft > kPassEpsilon) {
                passesLeft = true;
            } else {
                // The frame's time is consumed; what exceeded the maximum step is dropped.
                q->time = 0.0f;
                q->inFrame = false;
            }
            q->updateTimeMs += static_cast<float>(zev_time::getTicksDiffMs(start, zev_time::getTicks()));
        }
    }
}

void setQueueSpeed(int32_t index, float speed) {
    CriticalSectionLock lock(gUpdateLock);
    if (VaryQueue* q = queueAt(index)) q->speed = speed;
}

float getQueueSpeed(int32_t index) {
    CriticalSectionLock lock(gUpdateLock);
    VaryQueue* q = queueAt(index);
    return q ? q->speed : 0.0f;
}

// Hands out the live array, not a copy: later additions and removals change it, and destroying the
// queue frees it.
Vary** getQueueObjects(int32_t index, int32_t& count) {
    CriticalSectionLock lock(gUpdateLock);
    VaryQueue* q = queueAt(index);
    count = q ? q->numObjects : 0;
    return q ? q->objects : nullptr;
}

float getTotalUpdateTimeMs() {
    float total = 0.0f;
    for (const VaryQueue* q : gQueues) {
        if (q) total += q->updateTimeMs;
    }
    return total;
}

}  // namespace vary
