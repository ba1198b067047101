#pragma once

#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/simple_string.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEV_POOL_POISONING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZEV_POOL_POISONING 1
#endif
#ifdef ZEV_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace pool_impl {

// Logs "MemoryPool '%s' failed with '%s'\n" (only for a named pool) and raises condition as an assertion.
void reportFailure(const char* poolName, const char* function, const char* file, int line, const char* condition);

}  // namespace pool_impl

// Names one occupation of a pool slot; it stops resolving once the element goes back to the pool.
struct PoolHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // even (0 included) never names a live element
};

// A named pool of up to `capacity` elements of T, allocated once in create. Elements are handed out raw:
// the caller constructs after obtain and destroys before remove. A free slot is poisoned for AddressSanitizer,
// and a removed one goes under every other free slot, so it is reused as late as the pool allows: a pointer kept
// past remove is reported when it is used instead of reaching the slot's next occupant. Under AddressSanitizer the
// pool also keeps spare slots (kSpareFactor per element), so that a removed slot waits behind at least
// (kSpareFactor - 1) * capacity others before it is handed out again.
template <typename T>
class MemoryPool {
    static_assert(alignof(T) <= alignof(std::max_align_t), "pool storage is malloc-aligned");

public:
    static constexpr uint32_t ELEM_SIZE = sizeof(T);
#ifdef ZEV_POOL_POISONING
    static constexpr uint32_t kSpareFactor = 4;
#else
    static constexpr uint32_t kSpareFactor = 1;
#endif

    explicit MemoryPool(const char* name = "") : name(name ? name : "") {}
    ~MemoryPool() { destroy(); }
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Allocates the elements, all free and poisoned; elements are handed out from the last one down.
    bool create(uint32_t capacity) {
        if (mPool || mFreeStack) {
            fail("create", __LINE__, "!mPool && !mFreeStack");
            // Elements still out keep their old storage alive; otherwise it is released before making the new one.
            if (empty()) release();
        }
        mPool = nullptr;
        mFreeStack = nullptr;
        mGenerations = nullptr;
        mCapacity = mSlots = mStackTop = mStackBottom = 0;
        if (capacity == 0) return true;
        const uint64_t slots = uint64_t(capacity) * kSpareFactor;
        const uint64_t poolBytes = slots * ELEM_SIZE;
        if (poolBytes > UINT32_MAX) {
            fail("create", __LINE__, "capacity * ELEM_SIZE <= UINT32_MAX");
            return false;
        }
        mPool = static_cast<T*>(zev_malloc(static_cast<uint32_t>(poolBytes)));
        mFreeStack = static_cast<T**>(zev_malloc(static_cast<uint32_t>(slots * sizeof(T*))));
        mGenerations = static_cast<uint32_t*>(zev_malloc(static_cast<uint32_t>(slots * sizeof(uint32_t))));
        if (!mPool || !mFreeStack || !mGenerations) {
            release();
            return false;
        }
        mSlots = mStackTop = static_cast<uint32_t>(slots);
        for (uint32_t i = 0; i < mSlots; ++i) {
            mFreeStack[i] = mPool + i;
            mGenerations[i] = 0;
        }
        poison(mPool, poolBytes);
        mCapacity = capacity;
        return true;
    }

    bool canObtain() const { return numUsed() < mCapacity; }

    // Pops a free element (not constructed); null when the pool is exhausted.
    T* obtain() {
        if (!canObtain()) {
            fail("obtain", __LINE__, "canObtain()");
            return nullptr;
        }
        uint32_t top = mStackBottom + --mStackTop;
        if (top >= mSlots) top -= mSlots;
        T* elem = mFreeStack[top];
        ++mGenerations[indexOf(elem)];  // 0 -> 1 (mod 4)
        unpoison(elem, ELEM_SIZE);
        return elem;
    }

    // Gives an element back (already destroyed by the caller). Foreign, misaligned or already free pointers
    // are reported and not taken.
    void remove(T* ptr) {
        if (!own(ptr)) {
            fail("remove", __LINE__, "own(ptr)");
            return;
        }
        if ((reinterpret_cast<intptr_t>(ptr) - reinterpret_cast<intptr_t>(mPool)) % ELEM_SIZE != 0) {
            fail("remove", __LINE__, "((intptr_t)ptr - (intptr_t)mPool) % ELEM_SIZE == 0");
            return;
        }
        const uint32_t index = indexOf(ptr);
        if (!isLive(index)) {
            fail("remove", __LINE__, "isLive(index)");
            return;
        }
        mGenerations[index] += isRetiredSlot(index) ? 1 : 3;
        poison(ptr, ELEM_SIZE);
        // Under the other free slots (the stack is a ring).
        mStackBottom = (mStackBottom == 0 ? mSlots : mStackBottom) - 1;
        mFreeStack[mStackBottom] = ptr;
        ++mStackTop;
    }

    // The first step of ending an element while frames may still hold it (core/lifetime/graveyard.h): its handles stop
    // resolving and it gets no new ones, but its slot stays out until remove. False for anything not out or
    // already retired.
    bool retire(const T* elem) {
        if (handleOf(elem).generation == 0) return false;
        mGenerations[indexOf(elem)] += 2;
        return true;
    }

    // True for an element of this pool that was retired and not yet removed.
    bool isRetired(const T* elem) const {
        return own(elem) && mPool + indexOf(elem) == elem && isRetiredSlot(indexOf(elem));
    }

    // True when ptr lies inside the element array.
    bool own(const void* ptr) const {
        const auto p = reinterpret_cast<uintptr_t>(ptr);
        const auto begin = reinterpret_cast<uintptr_t>(mPool);
        return mPool && p >= begin && p < begin + uint64_t(mSlots) * ELEM_SIZE;
    }

    // Frees the storage; elements still out are reported first ("empty()").
    void destroy() {
        if (!mPool && !mFreeStack) return;
        if (!empty()) fail("destroy", __LINE__, "empty()");
        release();
    }

    // A handle naming elem's current occupation of its slot; an invalid handle for anything else (a retired
    // element included).
    PoolHandle handleOf(const T* elem) const {
        if (!own(elem)) return {};
        const uint32_t index = indexOf(elem);
        if (mPool + index != elem || !isLive(index) || isRetiredSlot(index)) return {};
        return {index, mGenerations[index]};
    }

    // The element a handle names, or null when it went back to the pool since (or never was).
    T* resolve(PoolHandle handle) const {
        if (handle.index >= mSlots || handle.generation % 2 == 0) return nullptr;
        return mGenerations[handle.index] == handle.generation ? mPool + handle.index : nullptr;
    }

    bool empty() const { return mStackTop == mSlots; }
    uint32_t capacity() const { return mCapacity; }
    // The slots behind the capacity: kSpareFactor * capacity.
    uint32_t slotCount() const { return mSlots; }
    uint32_t numUsed() const { return mSlots - mStackTop; }
    const char* getName() const { return name.c_str(); }

private:
    uint32_t indexOf(const T* elem) const {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(elem) - reinterpret_cast<uintptr_t>(mPool)) /
                                     ELEM_SIZE);
    }
    // A slot's generation counts in fours: 0 free, 1 out, 3 out but retired (mod 4).
    bool isLive(uint32_t index) const { return mGenerations[index] % 2 == 1; }
    bool isRetiredSlot(uint32_t index) const { return mGenerations[index] % 4 == 3; }

    void fail(const char* function, int line, const char* condition) const {
        pool_impl::reportFailure(name.c_str(), function, __FILE__, line, condition);
    }

    static void poison([[maybe_unused]] const void* begin, [[maybe_unused]] uint64_t bytes) {
#ifdef ZEV_POOL_POISONING
        ASAN_POISON_MEMORY_REGION(begin, bytes);
#endif
    }
    static void unpoison([[maybe_unused]] const void* begin, [[maybe_unused]] uint64_t bytes) {
#ifdef ZEV_POOL_POISONING
        ASAN_UNPOISON_MEMORY_REGION(begin, bytes);
#endif
    }

    void release() {
        unpoison(mPool, uint64_t(mSlots) * ELEM_SIZE);
        zev_free(mPool);
        zev_free(mFreeStack);
        zev_free(mGenerations);
        mPool = nullptr;
        mFreeStack = nullptr;
        mGenerations = nullptr;
        mCapacity = mSlots = mStackTop = mStackBottom = 0;
    }

    T* mPool = nullptr;
    uint32_t mCapacity = 0;  // elements out at most
    uint32_t mSlots = 0;     // slots in the storage
    T** mFreeStack = nullptr;
    uint32_t mStackTop = 0;     // number of free slots
    uint32_t mStackBottom = 0;  // ring position of the lowest free element
    uint32_t* mGenerations = nullptr;  // per slot, bumped on every obtain, retire and remove
    SimpleString<32, char> name;
};
