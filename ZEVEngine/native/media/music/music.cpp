#include "media/music/music.h"

namespace music {

void init() {}

void shutdown() {}

}  // namespace music
