#include "ZEVEngine/native/media/music/music.h"

namespace music {

void init() {}

void shutdown() {}

}  // namespace music
