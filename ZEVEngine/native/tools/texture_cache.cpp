#include "tools/texture_cache.h"

namespace texture_cache {

void init() {}

void shutdown() {}

}  // namespace texture_cache
