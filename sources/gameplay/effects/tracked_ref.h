#pragma once

#include <type_traits>

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/tools/pool.h"

// A non-owning reference to an object that may end while it is held: a LuaLiveObject (through its live cell)
// or a pooled object (through its pool handle). get() answers null once the object is gone; wasGiven() tells
// whether an object was named at all, so that a holder can tell "none" from "lost".
template <class T>
class TrackedRef {
public:
    TrackedRef() = default;
    explicit TrackedRef(T* object) : mObject(object) {
        if (!object) return;
        if constexpr (std::is_base_of_v<LuaLiveObject, T>) {
            mCell = object->acquireLuaLiveCell();
        } else {
            mHandle = LuaObjectPool<T>::pool().handleOf(object);
        }
    }
    TrackedRef(const TrackedRef& other) : mObject(other.mObject), mCell(other.mCell), mHandle(other.mHandle) {
        if (mCell) ++mCell->holders;
    }
    TrackedRef& operator=(const TrackedRef& other) {
        if (this == &other) return *this;
        if (other.mCell) ++other.mCell->holders;
        luaReleaseLiveCell(mCell);
        mObject = other.mObject;
        mCell = other.mCell;
        mHandle = other.mHandle;
        return *this;
    }
    ~TrackedRef() { luaReleaseLiveCell(mCell); }

    T* get() const {
        if (!mObject) return nullptr;
        if constexpr (std::is_base_of_v<LuaLiveObject, T>) {
            return mCell && mCell->alive ? mObject : nullptr;
        } else {
            return LuaObjectPool<T>::pool().resolve(mHandle) == mObject ? mObject : nullptr;
        }
    }
    bool wasGiven() const { return mObject != nullptr; }
    // Named, and gone since.
    bool isLost() const { return wasGiven() && !get(); }

private:
    T* mObject = nullptr;
    LuaLiveCell* mCell = nullptr;
    PoolHandle mHandle;
};
