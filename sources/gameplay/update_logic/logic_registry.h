#pragma once

#include <cstddef>
#include <cstdint>

#include "ZEVEngine/native/core/prerequisites.h"

// A file-level list of battle logics of fixed capacity, in order of creation. A logic enters when it is made
// and leaves when it ends, the last entry taking its place. Script callbacks made while walking the list may end
// logics and make new ones: forEach walks the entries listed when it starts and skips those that ended meanwhile
// (an ended logic's memory lasts until the graveyard's sweep, after the walk).
template <class T, size_t N>
class LogicRegistry {
public:
    bool canAdd() const { return mCount < N; }
    bool add(T* logic) {
        ZEV_ASSERT(canAdd());
        if (!canAdd()) return false;
        mItems[mCount++] = logic;
        return true;
    }
    void remove(const T* logic) {
        for (size_t i = 0; i < mCount; ++i) {
            if (mItems[i] != logic) continue;
            mItems[i] = mItems[--mCount];
            return;
        }
    }
    int32_t size() const { return static_cast<int32_t>(mCount); }
    T* at(int32_t index) const { return mItems[index]; }
    // Whether the logic of that serial is listed: a logic made later at the same address is another one.
    bool contains(const T* logic, uint64_t serial) const {
        for (size_t i = 0; i < mCount; ++i)
            if (mItems[i] == logic) return logic->getSerial() == serial;
        return false;
    }
    T* const* begin() const { return mItems; }
    T* const* end() const { return mItems + mCount; }

    // Calls fn for every entry listed now that has not ended when its turn comes.
    template <class F>
    void forEach(F&& fn) const {
        T* copy[N];
        const size_t count = mCount;
        for (size_t i = 0; i < count; ++i) copy[i] = mItems[i];
        for (size_t i = 0; i < count; ++i) {
            if (!copy[i]->hasEnded()) fn(copy[i]);
        }
    }

private:
    T* mItems[N] = {};
    size_t mCount = 0;
};
