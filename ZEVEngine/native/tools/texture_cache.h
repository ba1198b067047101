#pragma once

// The on-disk cache of decoded textures.

namespace texture_cache {

void init();
void shutdown();

}  // namespace texture_cache
