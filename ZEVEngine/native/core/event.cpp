#include "ZEVEngine/native/core/event.h"

#include <new>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/tools/pool.h"

namespace {

struct Subscription {
    event::Listener* listener;
    event::Handler handler;
    Subscription* next;
    // Unsubscribed during a delivery: skipped, and released when the outermost delivery ends.
    bool removed;
};

MemoryPool<Subscription> gEventsPool("event");
[[maybe_unused]] const bool gEventsPoolCreated = gEventsPool.create(event::kMaxSubscriptions);

Subscription* gLists[event::kNumEvents];
CriticalSection* gEventLock = nullptr;
bool gEventInitialized = false;
// Nesting of running deliveries and the records they left for release; touched only under the event lock.
int32_t gDeliveryDepth = 0;
int32_t gNumDeferred = 0;

Subscription* _findEvent(unsigned char event, event::Listener* l, event::Handler h) {
    for (Subscription* s = gLists[event]; s; s = s->next) {
        if (s->removed) continue;
        if ((l && s->listener == l) || (h && s->handler == h)) return s;
    }
    return nullptr;
}

void release(Subscription* s) {
    s->~Subscription();
    gEventsPool.remove(s);
}

void addSubscription(unsigned char event, event::Listener* l, event::Handler h) {
    ZEV_ASSERT(gEventInitialized || !"event system hasn't been initializing");
    CriticalSectionLock lock(gEventLock);
    if (!gEventsPool.canObtain()) {
        gEventsPool.obtain();  // logs the pool's failure
        ZEV_ASSERT(gEventsPool.canObtain() && "Events limit reached!");
        return;
    }
    // A duplicate is reported but added all the same: it is called twice per post.
    ZEV_ASSERT(!_findEvent(event, l, h) && "this event already registered!");
    Subscription* s = new (gEventsPool.obtain()) Subscription{l, h, gLists[event], false};
    gLists[event] = s;
}

void unlink(unsigned char event, Subscription* target) {
    for (Subscription** link = &gLists[event]; *link; link = &(*link)->next) {
        if (*link != target) continue;
        *link = target->next;
        release(target);
        return;
    }
}

void removeSubscription(unsigned char event, event::Listener* l, event::Handler h) {
    ZEV_ASSERT(gEventInitialized || !"event system hasn't been initializing");
    CriticalSectionLock lock(gEventLock);
    Subscription* s = _findEvent(event, l, h);
    if (!s) return;
    if (gDeliveryDepth > 0) {
        // A running delivery may hold this record as its next step.
        s->removed = true;
        ++gNumDeferred;
        return;
    }
    unlink(event, s);
}

void releaseDeferred() {
    for (auto& head : gLists) {
        for (Subscription** link = &head; *link;) {
            Subscription* s = *link;
            if (!s->removed) {
                link = &s->next;
                continue;
            }
            *link = s->next;
            release(s);
        }
    }
    gNumDeferred = 0;
}

void releaseAll() {
    for (auto& head : gLists) {
        while (head) {
            Subscription* next = head->next;
            release(head);
            head = next;
        }
    }
    gNumDeferred = 0;
}

}  // namespace

namespace event {

void init() {
    gEventLock = createCriticalSection();
    for (auto& head : gLists) head = nullptr;
    gDeliveryDepth = 0;
    gNumDeferred = 0;
    gEventInitialized = true;
}

void shutdown() {
    {
        CriticalSectionLock lock(gEventLock);
        releaseAll();
        gEventInitialized = false;
    }
    destroyCriticalSection(gEventLock);
    gEventLock = nullptr;
}

void subscribe(unsigned char event, Listener* listener) { addSubscription(event, listener, nullptr); }
void subscribeHandler(unsigned char event, Handler handler) { addSubscription(event, nullptr, handler); }
void unsubscribe(unsigned char event, Listener* listener) { removeSubscription(event, listener, nullptr); }
void unsubscribeHandler(unsigned char event, Handler handler) { removeSubscription(event, nullptr, handler); }

// The event lock guards the lists only and is never held while a subscriber runs: a module may take its own
// lock in its handler and also subscribe or fire under that lock without the two orders ever meeting.
void fire(unsigned char event, void* data) {
    enterCriticalSection(gEventLock);
    ++gDeliveryDepth;
    // Records stay in place while a delivery runs (removal is deferred), so the walk may continue after a call.
    for (Subscription* s = gLists[event]; s; s = s->next) {
        if (s->removed) continue;
        event::Listener* listener = s->listener;
        event::Handler handler = s->handler;
        leaveCriticalSection(gEventLock);
        if (listener) {
            listener->onEvent(event, data);
        } else {
            handler(event, data);
        }
        enterCriticalSection(gEventLock);
    }
    if (--gDeliveryDepth == 0 && gNumDeferred > 0) releaseDeferred();
    leaveCriticalSection(gEventLock);
}

}  // namespace event
