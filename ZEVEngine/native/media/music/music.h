#pragma once

// Background music: one track at a time, cross-faded.

namespace music {

void init();
void shutdown();

// Pauses or resumes the music as a whole.
void setPaused(bool paused);
bool isPaused();

}  // namespace music
