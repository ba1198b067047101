#pragma once

#include <cstdint>
#include <utility>

#include "ZEVEngine/native/core/prerequisites.h"

// Fixed-capacity array of at most SIZE elements kept inline; adds beyond the capacity are refused.
template <typename T, uint32_t SIZE>
class SimpleArray {
    static_assert(SIZE > 0, "a SimpleArray needs a capacity");

public:
    SimpleArray() = default;

    bool canAdd() const { return mNumElems < SIZE; }

    // Appends a copy; refused when full.
    bool add(const T& elem) {
        ZEV_ASSERT(canAdd());
        if (!canAdd()) return false;
        mElems[mNumElems++] = elem;
        return true;
    }

    // Appends a default element and answers it; null when full.
    T* add() {
        ZEV_ASSERT(canAdd());
        if (!canAdd()) return nullptr;
        T* elem = &mElems[mNumElems++];
        *elem = T();
        return elem;
    }

    // Inserts before where (end() appends); refused when full or when where lies outside the array.
    bool insert(T* where, const T& elem) {
        ZEV_ASSERT(canAdd() && where >= begin() && where <= end());
        if (!canAdd() || where < begin() || where > end()) return false;
        for (T* p = end(); p != where; --p) *p = std::move(*(p - 1));
        *where = elem;
        ++mNumElems;
        return true;
    }

    // Sets the count, new elements default; a count beyond the capacity is refused.
    bool resize(uint32_t size) {
        ZEV_ASSERT(size <= SIZE);
        if (size > SIZE) return false;
        for (uint32_t i = mNumElems; i < size; ++i) mElems[i] = T();
        mNumElems = size;
        return true;
    }

    // Callers keep the index below size(); an index past the capacity answers the last slot.
    T& operator[](uint32_t index) {
        ZEV_ASSERT(index < mNumElems);
        return mElems[index < SIZE ? index : SIZE - 1];
    }
    const T& operator[](uint32_t index) const {
        ZEV_ASSERT(index < mNumElems);
        return mElems[index < SIZE ? index : SIZE - 1];
    }

    // Removes the element at index, moving the rest down.
    bool removeAt(uint32_t index) {
        ZEV_ASSERT(index < mNumElems);
        if (index >= mNumElems) return false;
        for (uint32_t i = index + 1; i < mNumElems; ++i) mElems[i - 1] = std::move(mElems[i]);
        --mNumElems;
        return true;
    }

    // Removes the element at index by moving the last element into its place.
    bool removeAtFast(uint32_t index) {
        ZEV_ASSERT(index < mNumElems);
        if (index >= mNumElems) return false;
        if (index != mNumElems - 1) mElems[index] = std::move(mElems[mNumElems - 1]);
        --mNumElems;
        return true;
    }

    bool removeLast() {
        ZEV_ASSERT(!empty());
        if (empty()) return false;
        --mNumElems;
        return true;
    }

    // Index of the first element equal to elem, or -1.
    int32_t indexOf(const T& elem) const {
        for (uint32_t i = 0; i < mNumElems; ++i)
            if (mElems[i] == elem) return static_cast<int32_t>(i);
        return -1;
    }

    uint32_t size() const { return mNumElems; }
    bool empty() const { return mNumElems == 0; }
    static constexpr uint32_t capacity() { return SIZE; }
    void clear() { mNumElems = 0; }
    T* begin() { return mElems; }
    T* end() { return mElems + mNumElems; }
    const T* begin() const { return mElems; }
    const T* end() const { return mElems + mNumElems; }

private:
    T mElems[SIZE] = {};
    uint32_t mNumElems = 0;
};
