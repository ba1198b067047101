#pragma once

// Background music: one track at a time, cross-faded.

namespace music {

void init();
void shutdown();

}  // namespace music
