#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/pool.h"

namespace support {

// Brings the `freed` slots given back to the pool last to the top of its free ring, so that the next `freed`
// obtains hand out exactly those slots: every other free slot is taken and given back once. A test that wants a
// slot reused goes round the spare slots the pool keeps under AddressSanitizer this way. At least one slot must
// have been freed (the pool then has room for the turn).
template <class T>
void handOutFreedNext(MemoryPool<T>& pool, uint32_t freed) {
    const uint32_t others = pool.slotCount() - pool.numUsed() - freed;
    for (uint32_t i = 0; i < others; ++i) pool.remove(pool.obtain());
}

}  // namespace support
