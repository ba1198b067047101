/*
 * Counts references down to the virtual destroy, and lets a holder trade one reference for
 * another.
 */
#include "ZEVEngine/native/tools/RefCount.h"

#include "ZEVEngine/native/core/prerequisites.h"

void RefCount::destroy() { delete this; }

void RefCount::release() {
    ZEV_ASSERT(mRefCount > 0);
    if (mRefCount <= 0) return;
    if (--mRefCount == 0) destroy();
}

RefHolder& RefHolder::operator=(RefHolder&& other) noexcept {
    if (this != &other) {
        reset(other.mRef);
        other.mRef = nullptr;
    }
    return *this;
}

void RefHolder::reset() { reset(nullptr); }

void RefHolder::reset(RefCount* ref) {
    // The new pointer is stored first, so destruction code never sees the old one here.
    RefCount* old = mRef;
    mRef = ref;
    if (old) old->release();
}
