#include "ZEVEngine/native/core/lifetime/registry.h"

namespace lifetime {

// No object is registered yet: the list is empty.
size_t liveCount() { return 0; }

const char* liveKindAt(size_t) { return nullptr; }

bool endLiveAt(size_t) { return false; }

}  // namespace lifetime
