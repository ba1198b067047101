#pragma once

// The running game as the floors below it read it: whether the game is set up over the loaded base (from game
// start to game teardown), and the time scale of its update queues.
namespace game_state {

bool isInited();
// The time scale of update queues 10 to 14.
void setGameSpeed(float speed);

}  // namespace game_state

// Written by the game only.
namespace game_state::lifecycle {

void setInited(bool inited);

}  // namespace game_state::lifecycle
