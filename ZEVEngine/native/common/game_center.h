#pragma once

// The engine's Game Center facade.

namespace game_center {

void init();
void shutdown();

}  // namespace game_center
