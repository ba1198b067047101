#include "ZEVEngine/native/media/music/music.h"

namespace {

bool gPaused = false;

}  // namespace

namespace music {

void init() {}

void shutdown() {}

void setPaused(bool paused) { gPaused = paused; }

bool isPaused() { return gPaused; }

}  // namespace music
