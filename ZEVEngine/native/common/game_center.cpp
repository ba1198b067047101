#include "common/game_center.h"

namespace game_center {

void init() {}

void shutdown() {}

}  // namespace game_center
