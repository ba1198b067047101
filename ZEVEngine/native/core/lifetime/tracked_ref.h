#pragma once

#include <type_traits>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/core/lifetime/pooled.h"
#include "ZEVEngine/native/tools/pool.h"

namespace lifetime {

// A non-owning reference to an object that may end while it is held: a LiveObject (through its cell) or a pooled
// object (through its slot's generation, so a slot given to another object is not taken for it). get() answers
// null once the object is gone; wasGiven() tells whether an object was named at all, so that a holder can tell
// "none" from "lost".
template <class T>
class TrackedRef {
public:
    TrackedRef() = default;
    explicit TrackedRef(T* object) : mObject(object) {
        static_assert(std::is_base_of_v<LiveObject, T> || Pooled<T>, "a tracked object is a LiveObject or pooled");
        if (!object) return;
        if constexpr (std::is_base_of_v<LiveObject, T>) {
            mCell = object->acquireCell();
        } else {
            mHandle = PoolOf<T>::pool().handleOf(object);
        }
    }
    TrackedRef(const TrackedRef& other) : mObject(other.mObject), mCell(other.mCell), mHandle(other.mHandle) {
        if (mCell) ++mCell->holders;
    }
    TrackedRef& operator=(const TrackedRef& other) {
        if (this == &other) return *this;
        if (other.mCell) ++other.mCell->holders;
        releaseCell(mCell);
        mObject = other.mObject;
        mCell = other.mCell;
        mHandle = other.mHandle;
        return *this;
    }
    ~TrackedRef() { releaseCell(mCell); }

    T* get() const {
        if (!mObject) return nullptr;
        if constexpr (std::is_base_of_v<LiveObject, T>) {
            return mCell && mCell->alive ? mObject : nullptr;
        } else {
            return PoolOf<T>::pool().resolve(mHandle) == mObject ? mObject : nullptr;
        }
    }
    bool wasGiven() const { return mObject != nullptr; }
    // Named, and gone since.
    bool isLost() const { return wasGiven() && !get(); }

private:
    T* mObject = nullptr;
    LiveCell* mCell = nullptr;
    PoolHandle mHandle;
};

}  // namespace lifetime
