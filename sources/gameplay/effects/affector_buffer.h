#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/pool.h"

// Storage of the pooled affector classes: one pool per class, made by createAll and freed by destroyAll in the
// order of the class list. A class whose pool is full, not made yet or already freed takes heap storage, and
// every release returns the storage to where its address says it came from.
namespace affector_buffer {

template <class T>
class AffectorPool {
public:
    static AffectorPool& get() {
        static AffectorPool instance;
        return instance;
    }

    void create(uint32_t capacity) {
        if (mRetiring) {  // still holds the old storage: serve from it again
            mRetiring = false;
            return;
        }
        mPool.create(capacity);
    }
    // Frees the storage; while elements are still out it stays until the last of them returns.
    void destroy() {
        ZEV_ASSERT(mPool.empty());
        if (mPool.empty()) {
            mPool.destroy();
        } else {
            mRetiring = true;
        }
    }
    void* obtain() {
        if (!mRetiring && mPool.canObtain()) return mPool.obtain();
        return zev_malloc(sizeof(T));
    }
    void release(T* affector) {
        affector->~T();
        if (!mPool.own(affector)) {
            zev_free(affector);
            return;
        }
        mPool.remove(affector);
        if (mRetiring && mPool.empty()) {
            mPool.destroy();
            mRetiring = false;
        }
    }
    const MemoryPool<T>& pool() const { return mPool; }
    bool isRetiring() const { return mRetiring; }

private:
    MemoryPool<T> mPool{""};
    bool mRetiring = false;
};

// A new affector of class T built in storage of its class; null when no storage can be had.
template <class T, class... Args>
T* make(Args&&... args) {
    void* storage = AffectorPool<T>::get().obtain();
    return storage ? new (storage) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void release(T* affector) {
    AffectorPool<T>::get().release(affector);
}

// The pools of every pooled class, in the order of the class list.
void createAll();
void destroyAll();

}  // namespace affector_buffer
